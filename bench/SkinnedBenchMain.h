// The start-up and shut-down of a benchmark program that draws skinned windows: an off-screen Qt application with the
// GUI thread's message queue, the fonts' substitutions and the skin's resources around the benchmark run.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <string>

#include "core/VorbelApp.h"
#include "platform/windows/Application.h"
#include "ui/ResManager.h"

// Points the skin folder at the build's install folder, beside the benchmark program's own folder, for the skin and
// language texts.
inline void UseBuildSkinFolder(const char* argv0) {
    const std::string program(argv0);
    const std::string root = program.substr(0, program.rfind('/') + 1) + "../bin/";
    theApp.m_strSkinFolder = CString((std::wstring(root.begin(), root.end()) + L"skin/").c_str());
}

// Runs the registered benchmarks through the reporter. releaseCaches, when given, frees what the benchmarks cached
// before the skin's resources go.
inline int RunSkinnedBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter,
                                void (*releaseCaches)() = nullptr) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitializeGuiThread();
    platform::InstallFontSubstitutions();
    CResManager::GetInstance()->Load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (releaseCaches)
        releaseCaches();
    CResManager::GetInstance()->Release();
    platform::ShutdownGuiThread();
    return 0;
}
