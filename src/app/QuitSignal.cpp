/*
 * Catches the two stop signals by setting one flag, which nothing here clears.
 */
#include "app/QuitSignal.h"

#include <csignal>

namespace {
// A volatile sig_atomic_t is a type that a signal handler may write.
volatile std::sig_atomic_t raised = 0;
extern "C" void OnSignal(int) { raised = 1; }
}  // namespace

void QuitSignal::Install() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

bool QuitSignal::Raised() { return raised != 0; }
