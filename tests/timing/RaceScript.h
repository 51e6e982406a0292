#pragma once
// Scripted races for the live timing tests: a telemetry record filled by hand (cars, race
// order, split traces), a test clock, and a board that notes what the model asked of it.
#include "platform/core/Time.h"
#include "telemetry/Constants.h"
#include "telemetry/TelemetryRecord.h"
#include "timing/LiveTimingModel.h"

#include <QStringList>

// Notes every call of the model.
class NotingBoard : public LiveTimingBoard {
public:
    void displayModeChanged(int mode) override { calls << QStringLiteral("mode %1").arg(mode); modes << mode; }
    void updateDisplay(bool refreshGap) override { calls << (refreshGap ? QStringLiteral("redraw gaps") : QStringLiteral("redraw")); }
    void cancelDelayedRedraw() override { ++cancels; }
    void carCountChanged(int n) override { calls << QStringLiteral("cars %1").arg(n); }
    void hideRows(int first, int last) override { calls << QStringLiteral("hide %1..%2").arg(first).arg(last); }
    void clearRows() override { calls << QStringLiteral("clear"); }
    void raceDecidedHeaders() override { calls << QStringLiteral("decided headers"); }
    QStringList calls;
    QList<int> modes;
    int cancels = 0;
};

struct RaceScript {
    plat::ManualTime time;
    TelemetryRecord t;

    // n cars in position order (car i in position i), on lap 1 at 0 m in sector 1; the
    // session and race state as given; the player is car 1.
    explicit RaceScript(int n = 3, int session = SESSION_RACE, int race = RACESTATE_RACING)
    {
        time.setNow(100000);
        t.sessionState = session;
        t.raceState = race;
        t.numPlayers = n;
        t.carID = 1;
        t.trackName = "Hollow Ridge";
        t.trackVar = "GP";
        t.carName = "Kestrel GT3";
        t.carClass = QByteArray("GT3");
        for (int i = 1; i <= n; ++i) {
            ParticipantEntry& c = t.cars[i];
            c.name = "Driver " + QByteArray::number(i);
            c.rp = i;
            c.lap = 1;
            c.sector = 1;
            c.lapDist = 0;
            c.lastSectorTime = 0;
            t.raceOrder.set(i, i);
        }
    }

    ParticipantEntry& car(int i) { return t.cars[i]; }

    // Car i at lap metre m, seen there at the clock reading ms (its trace).
    void passed(int i, int metre, qint64 ms)
    {
        if (SplitTrace* tr = t.splits.obtain(t.cars[i].name))
            tr->split.insert(metre, ms);
    }
    void place(int i, double lap, double metre)
    {
        t.cars[i].lap = lap;
        t.cars[i].lapDist = metre;
    }
    // The race order as given, position 1 first.
    void order(std::initializer_list<int> cars)
    {
        int p = 1;
        for (int i : cars) {
            t.raceOrder.set(p, i);
            t.cars[i].rp = p++;
        }
    }
    // Car i enters sector s, the sector left taking `seconds`.
    void enter(int i, int s, double seconds)
    {
        t.cars[i].sector = s;
        t.cars[i].lastSectorTime = seconds;
        t.cars[i].lapDist += 10;
        if (s == 1) {
            t.cars[i].lapsCompleted += 1;
            t.cars[i].lap += 1;
        }
    }
    // A move within the sector, without crossing anything.
    void roll(int i) { t.cars[i].lapDist += 10; }

    // m: the model or the board, anything with update(const TelemetryRecord*).
    template <class M> void step(M& m, qint64 ms = 100)
    {
        time.advance(ms);
        m.update(&t);
    }
    // Past the settle period of a new session.
    template <class M> void settle(M& m)
    {
        m.update(&t);
        time.advance(1001);
        m.update(&t);
    }
    // One whole lap of car i from sector 1, one update per sector line.
    template <class M> void lap(M& m, int i, double s1, double s2, double s3)
    {
        enter(i, 2, s1);
        step(m);
        enter(i, 3, s2);
        step(m);
        enter(i, 1, s3);
        step(m);
    }
};
