#pragma once
// A named system-wide object that exists while the program runs, marking a running
// instance. Nobody tests whether it existed before: a second instance starts normally.
#include <QString>

// "Global\" and a fixed GUID, the same in every build.
inline constexpr const char *kAppMutexName = "Global\\{6B1F3C52-8E47-4D2A-9C1B-5F0E7A2D9B34}";

class CAppMutex
{
public:
    CAppMutex();  // creates it; a failure is not reported
    ~CAppMutex(); // closes it
    CAppMutex(const CAppMutex &) = delete;
    CAppMutex &operator=(const CAppMutex &) = delete;

    bool isHeld() const { return m_handle >= 0; }

private:
    int m_handle = -1;
};

// Created during static initialisation, before the application object.
extern CAppMutex g_hAppMutex;
