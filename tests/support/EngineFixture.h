/*
 * Gives each test a clean process state and its own engine. SetUp first clears global state, then
 * prepares the data folder and the application paths, registers the game's components, and creates
 * the engine last, so that it starts with all of these in place. TearDown works in the opposite
 * direction and deletes the folder at the end.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/GameComponents.h"
#include "core/EventCenter.h"
#include "platform/content/ComponentRegistry.h"
#include "core/Singleton.h"
#include "platform/app/Application.h"
#include "platform/app/Settings.h"
#include "platform/log/Debug.h"
#include "platform/random/Random.h"
#include "platform/scene/Engine.h"
#include "ui/UIPageManager.h"

/// Boots a fresh engine with the simulated clock, a temporary data folder and the real
/// content, and drops every singleton, the settings read and the log capture so each case
/// starts anew.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllSingletonsForTests();
        EventCenter::ResetForTests();
        UIPageManager::ResetForTests();
        platform::Settings::ResetForTests();
        platform::Debug::ClearCapture();
        platform::Random::InitState(0);
        // Test name and process id keep test processes running side by side out of each other's
        // folders.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("orchard-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same name and id may have left after a crash.
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        platform::Application::SetPersistentDataPath(dataDir_.string());
        platform::Application::SetContentPath(ORCHARD_TEST_CONTENT_DIR);
        platform::Application::SetHeadless(true);
        RegisterGameComponents(platform::ComponentRegistry::Instance());
        engine_ = std::make_unique<platform::Engine>();
    }

    void TearDown() override {
        // The engine goes first, while the singletons its objects may use still exist.
        engine_.reset();
        ResetAllSingletonsForTests();
        EventCenter::ResetForTests();
        UIPageManager::ResetForTests();
        std::filesystem::remove_all(dataDir_);
    }

    // Valid from the end of SetUp until TearDown; outside that span the pointer is null.
    platform::Engine& engine() { return *engine_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    std::unique_ptr<platform::Engine> engine_;
    std::filesystem::path dataDir_;
};
