#pragma once
// Scripted sessions for the lap chart: a record driven lap by lap and sector by sector the
// way the game reports them, a settings store in a temporary folder and a manual clock.
#include "app/ConfigManager.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"
#include "telemetry/TelemetryRecord.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

struct LapChartDriver {
    QTemporaryDir dir;
    plat::ManualTime time;
    plat::Paths paths{dir.path()};
    std::unique_ptr<ConfigManager> config = std::make_unique<ConfigManager>(paths);
    TelemetryRecord t;
    // Where every record goes (the model's or the control's update).
    std::function<void(const TelemetryRecord&)> sink;

    int lap = 1;
    double prevS3 = 0, prevLap = 0;

    LapChartDriver()
    {
        config->load();
        t.sessionState = SESSION_PRACTICE;
        t.raceState = RACESTATE_RACING;
        t.trackName = "Azure Circuit";
        t.trackVar = "GP";
        t.carName = "Formula B";
        t.carClass = QByteArray("Open Wheel");
        t.carID = 1;
    }

    // The settings file read again, as after a restart of the app.
    std::unique_ptr<ConfigManager> reopenedConfig() const
    {
        auto c = std::make_unique<ConfigManager>(paths);
        c->load();
        return c;
    }

    void feed()
    {
        if (sink)
            sink(t);
    }

    // Lap distance at the start of each sector: never the same spot twice, so no stall.
    static double distFor(int sector) { return sector == 1 ? 20 : sector == 2 ? 1200 : 2400; }

    void at(int sector, double curTime)
    {
        t.lap = lap;
        t.sector = sector;
        t.curTime = curTime;
        t.cars[1].lapDist = distFor(sector);
        feed();
    }

    // One lap from the line to the line: the first packet crosses into it carrying the lap
    // before's sector 3 and lap time, then sectors 2 and 3 begin with the times before them.
    void driveLap(double s1, double s2, double s3, bool invalid = false)
    {
        t.invalid = invalid;
        t.curS1 = 0;
        t.curS2 = 0;
        t.curS3 = prevS3;
        t.lastLap = prevLap > 0 ? prevLap : t.lastLap;
        at(1, 0.5);
        t.curS3 = 0;
        at(1, s1 / 2);
        t.curS1 = s1;
        at(2, s1 + 0.1);
        t.curS2 = s2;
        at(3, s1 + s2 + 0.1);
        prevS3 = s3;
        prevLap = s1 + s2 + s3;
        ++lap;
    }

    // Into the next lap, which is then the lap in progress.
    void crossLine(bool invalid = false)
    {
        t.invalid = invalid;
        t.curS1 = 0;
        t.curS2 = 0;
        t.curS3 = prevS3;
        t.lastLap = prevLap;
        at(1, 0.5);
    }
};
