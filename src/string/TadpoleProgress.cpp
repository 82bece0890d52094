#include "base/Output.h"
#include "base/SystemUtility.h"
#include "string/Tadpole.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t InitialSize = 20000;
constexpr std::size_t MinFree = 2000;
constexpr std::size_t Growth = 5000;

std::string TadpoleProgressInfo;
std::size_t Held = 0; // the room the report may use before it grows
bool Buffering = false;
double StartTime = 0.0;
// The wall clock at the marker: a line less than QuickLine wall seconds after it took less than
// 0.01 CPU seconds, which the report then knows without reading the processor clock (a system
// call, at every line of every quartet).
constexpr double NoMarker = -1e300;
constexpr double QuickLine = 0.009;
double StartWall = NoMarker;

} // namespace

void initTadpoleProgressInfo() {
    TadpoleProgressInfo.clear();
    if (Held < InitialSize)
        Held = InitialSize;
    Buffering = true;
}

void bufferTadpoleProgressInfo(const char* fmt, ...) {
    if (!Buffering)
        return;
    const bool marker = std::strstr(fmt, ".....") != nullptr;
    if (marker) {
        StartWall = WallSeconds();
        StartTime = CPUTime();
    }
    if (Held - TadpoleProgressInfo.size() < MinFree)
        Held = TadpoleProgressInfo.size() + Growth;
    va_list ap;
    va_start(ap, fmt);
    TadpoleProgressInfo += formatText(fmt, ap);
    va_end(ap);
    const bool quick = marker || (CPUTimeBoundedByWallClock() && StartWall != NoMarker &&
                                  WallSeconds() - StartWall < QuickLine);
    const double elapsed = quick ? 0.0 : CPUTime() - StartTime;
    if (!marker && elapsed > 0.01) {
        char time[40];
        std::snprintf(time, sizeof time, " (%5.2f sec.)\n", elapsed);
        TadpoleProgressInfo += time;
    } else
        TadpoleProgressInfo += " \n";
}

void resetTadpoleProgressInfo() {
    Buffering = false;
}

int checkTadpoleProgressInfo(const char* s) {
    return Held > 0 && TadpoleProgressInfo.find(s) != std::string::npos ? 1 : 0;
}

const char* getTadpoleProgressInfo() {
    return TadpoleProgressInfo.c_str();
}

void resetTadpoleProgressState() {
    TadpoleProgressInfo = std::string();
    Held = 0;
    Buffering = false;
    StartTime = 0.0;
    StartWall = NoMarker;
}
