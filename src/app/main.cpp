#include <cstdio>

int main() {
    std::puts("Orchard Blade");
    return 0;
}
