/*
 * Gives save-record tests a world of their own: what the game sends to its host and what it logs
 * end up in plain string vectors that a test can compare. SetUp points the process-wide services
 * (writable path, clock, host bridge, log sink) at members of the fixture, and TearDown detaches
 * the clock, host and sink before those members are destroyed. A test drives the game through the
 * two singleton pointers, then checks the messages, the log or the bytes on disk.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "engine/platform/UserDefault.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "shell/HostBridge.h"
#include "tests/support/FreshGame.h"
#include "tests/support/TempDir.h"

// An in-process host that writes down every message it gets, one string each:
// "code 30", "int 97 10000", "int2 56 1 0", "string 62 com.x", "pos 11 1 2 3".
class RecordingHost : public HostBridge {
public:
    void cpp2java(int code) override { messages.push_back("code " + std::to_string(code)); }
    void cpp2javaInteger(int code, int v) override {
        messages.push_back("int " + std::to_string(code) + " " + std::to_string(v));
    }
    void cpp2javaInteger2(int code, int a, int b) override {
        messages.push_back("int2 " + std::to_string(code) + " " + std::to_string(a) + " " +
                           std::to_string(b));
    }
    void cpp2javaString(int code, const char* text) override {
        messages.push_back("string " + std::to_string(code) + " " + text);
    }
    void cpp2javaSendPosition(int code, int x, int y, int d) override {
        messages.push_back("pos " + std::to_string(code) + " " + std::to_string(x) + " " + std::to_string(y) +
                           " " + std::to_string(d));
    }
    // Swapping empties the list, so each call returns only what came since the last one: after
    // "code 30", the first take() gives that one string and a second gives none.
    std::vector<std::string> take() {
        std::vector<std::string> m;
        m.swap(messages);
        return m;
    }
    std::vector<std::string> messages;
};

// Fresh play state and record, a temporary writable directory, a fixed clock,
// the recording host and a captured log.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        clock.setSeconds(1766448000);  // 2025-12-23, a fixed "now"
        engine::setClock(&clock);
        testing_support::FreshGame::reset();
        setHostBridge(&host);
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::drainSaves();  // nothing left to write into the temporary folder
        // The sink captures this fixture, so it must be gone before logLines is.
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        setHostBridge(nullptr);
        testing_support::FreshGame::reset();
        engine::setClock(nullptr);
    }
    // Reads the record back the way a new start would.
    void reloadRecord() {
        // With the store object dropped and the fields back at their initial values, what load()
        // leaves behind cannot be a leftover from memory.
        engine::UserDefault::destroyInstance();
        PlayerInfo::Instance()->resetToInitialValues();
        PlayerInfo::Instance()->load();
    }
    // Matches whole lines only; part of a line is not found.
    bool hasLog(const std::string& line) const {
        for (const auto& l : logLines)
            if (l == line) return true;
        return false;
    }
    std::vector<uint8_t> fileBytes(const char* name) const {
        std::vector<uint8_t> data;
        (void)engine::readWholeFile(dir.file(name), data);
        return data;
    }
    // Means the file could be read, so an unreadable one counts as absent.
    bool fileExists(const char* name) const {
        std::vector<uint8_t> data;
        return engine::readWholeFile(dir.file(name), data);
    }

    testing_support::TempDir dir;
    engine::FixedClock clock;
    RecordingHost host;
    std::vector<std::string> logLines;
    // Both pointers are fetched at construction, before SetUp resets the game, so they rely on the
    // reset keeping the same objects.
    GameManager* gm = GameManager::Instance();
    PlayerInfo* pi = PlayerInfo::Instance();
};
