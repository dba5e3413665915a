#include "app/HeadlessHost.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/content/ContentStore.h"
#include "support/EngineFixture.h"

using HeadlessHostTest = EngineFixture;

// Frames of a headless run take no real time, so a load that waited for a worker thread would
// finish in whichever frame the machine allowed; the host reads files in the next frame instead.
TEST_F(HeadlessHostTest, AnAsyncLoadStartedAtBootFinishesInTheNextFrame) {
    std::optional<platform::AssetRequest<platform::Picture>> request;
    HeadlessHost host(engine(), [&] {
        request = platform::ContentStore::Current().LoadAsync<platform::Picture>("icons/coin");
    });
    ASSERT_EQ(host.Run(1), 0);
    ASSERT_TRUE(request.has_value());
    EXPECT_TRUE(request->isDone());
    EXPECT_NE(request->asset(), nullptr);
}
