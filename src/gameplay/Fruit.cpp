#include "gameplay/Fruit.h"

using platform::Ref;

void Fruit::OnStart() {
    canSlice = false;
    EnableCanSlice();
}

void Fruit::EnableCanSlice() { EnableCanSliceRoutine(Ref<Fruit>(this)); }

platform::Task Fruit::EnableCanSliceRoutine(Ref<Fruit> self) {
    co_await platform::WaitRealtime(0.3f);
    if (Fruit* fruit = self.get()) fruit->canSlice = true;
}
