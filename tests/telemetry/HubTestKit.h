/*
 * Sets up a hub whose clock, timers, alerts, idle state and settings are test doubles, and records
 * what it emits so that tests can compare it. A test builds a Rig, fills its settings, registers a
 * recorder, then passes bytes or JSON to send(), which calls the hub's receive method directly
 * with no socket in between. The JSON builders start from a filled message, and with() and
 * withItem() return altered copies, so a test spells out just what differs.
 */
#pragma once
// A telemetry hub on the test clock with fake services, and builders of companion messages.
#include "telemetry/dataprocessor.h"

#include "AppLogCapture.h"
#include "platform/core/Fakes.h"
#include "platform/core/Time.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMessageLogContext>
#include <QStringList>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cstring>
#include <memory>

namespace hubtest {

using LogCapture = AppLogCapture;

// A port free at the moment of asking.
inline quint16 freeUdpPort()
{
    // Binding to port 0 makes the system choose an unused port. The probe closes when the function
    // returns, which releases the port for the hub to bind.
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

// The hub with fakes. Both intake ports are one free port (only one is bound at a time).
struct Rig {
    // A null clock or timers falls back to the rig's own ManualTime, which serves as both.
    explicit Rig(int port = freeUdpPort(), plat::Clock* clock = nullptr, plat::Timers* timers = nullptr)
        : hub(clock ? *clock : time, timers ? *timers : time, alerts, idle, plat::Paths(dir.path()),
              HubOptions{port, port, QStringLiteral("www.example.test")})
    {
        hub.setSettings(&settings);
    }
    // Records every data event as its type, "startUDPListener" with its text.
    void recordEvents(const void* owner = nullptr)
    {
        // The lambda holds this, so the rig must stay at the same address while the hub can call
        // it.
        hub.addCallback(owner ? owner : this, [this](const DataEvent& e) {
            events << (e.type == u"startUDPListener" ? e.type + u'|' + e.text() : e.type);
        });
    }
    void recordSignals()
    {
        // The address of signalCodes is the owner here, which keeps this registration distinct
        // from the default owner of recordEvents().
        hub.addSignalCallback(&signalCodes, [this](double f) { signalCodes << f; });
    }
    // A pkt packet also lands here, through its conversion to QByteArray; a QJsonObject takes the
    // other overload.
    void send(const QByteArray& bytes) { hub.onTCPClientReceive({QStringLiteral("UDP_ClientReceive"), nullptr, bytes}); }
    void send(const QJsonValue& message)
    {
        hub.onTCPClientReceive({QStringLiteral("UDP_ClientReceive"), nullptr, message});
    }
    QStringList alertTexts() const
    {
        QStringList out;
        for (const auto& a : alerts.shown)
            out << a.title + u'|' + a.text;
        return out;
    }

    QTemporaryDir dir;
    plat::ManualTime time;
    plat::FakeAlerts alerts;
    plat::FakeDeviceIdle idle;
    plat::MemorySettings settings;
    // Declared after the directory, fakes and settings: members are built in this order and
    // destroyed in reverse, so those exist before the hub and outlive it.
    dataprocessor hub;
    QStringList events;
    QList<double> signalCodes;
};

// Companion messages: a valid message of each kind, members replaced with with().
inline QJsonArray numbers(std::initializer_list<double> v)
{
    QJsonArray a;
    for (double d : v)
        a.append(d);
    return a;
}

// Gives {"net": ["init", 7]} for type "init"; with nullopt the array holds the type alone.
inline QJsonObject netHeader(const QString& type, std::optional<double> version = 7)
{
    QJsonArray net{type};
    if (version)
        net.append(*version);
    return QJsonObject{{QStringLiteral("net"), net}};
}

// Works on its own copy, so the caller's message stays as it was and calls can be nested. An
// undefined value removes the member, while a JSON null counts as a value and is stored.
inline QJsonObject with(QJsonObject o, const QString& member, const QJsonValue& v)
{
    if (v.isUndefined())
        o.remove(member);
    else
        o.insert(member, v);
    return o;
}

// An array member with item i (from 1) replaced; QJsonValue::Undefined cuts the array there.
inline QJsonObject withItem(QJsonObject o, const QString& member, int i, const QJsonValue& v)
{
    // A missing member, or one that is no array, reads as an empty array and is built up from
    // there.
    QJsonArray a = o.value(member).toArray();
    if (v.isUndefined()) {
        // Drops item i and what follows it: i = 13 on the 15 items of "lap" leaves 12. Here i must
        // be at least 1, or the loop would not end.
        while (a.size() >= i)
            a.removeLast();
    } else {
        // Pads with zeros until index i - 1 exists, so item 3 of a two-item "track" can be set and
        // ends up last.
        while (a.size() < i)
            a.append(0);
        a[i - 1] = v;
    }
    o.insert(member, a);
    return o;
}

inline QJsonObject initMessage(std::optional<double> version = 7)
{
    QJsonObject m = netHeader(QStringLiteral("init"), version);
    m.insert(QStringLiteral("state"), numbers({2, 5, 2}));
    m.insert(QStringLiteral("car"), QJsonArray{QStringLiteral("Formula Test"), QStringLiteral("Open Wheel")});
    m.insert(QStringLiteral("track"), QJsonArray{QStringLiteral("Companion Track"), QStringLiteral("Companion Layout")});
    m.insert(QStringLiteral("temp"), numbers({21.5, 33.25}));
    // In this and the next two arrays the first number is the sum of the other three, for example
    // 30 + 30 + 30.1 = 90.1.
    m.insert(QStringLiteral("sbLap"), numbers({90.1, 30, 30, 30.1}));
    m.insert(QStringLiteral("pbLap"), numbers({89.5, 29.5, 30, 30}));
    m.insert(QStringLiteral("wrLap"), numbers({85.25, 28, 28.25, 29}));
    // Must match the length of "names" below.
    m.insert(QStringLiteral("numCars"), 3);
    m.insert(QStringLiteral("names"), QJsonArray{QStringLiteral("Ana"), QStringLiteral("Ben"), QStringLiteral("Cai")});
    return m;
}

// An update for `cars` cars (car i in position i) with signal [0, 200, sequence].
inline QJsonObject updateMessage(double sequence = 1, int cars = 3, std::optional<double> version = 7)
{
    QJsonObject m = netHeader(QStringLiteral("update"), version);
    m.insert(QStringLiteral("signal"), numbers({0, 200, sequence}));
    m.insert(QStringLiteral("pit"), numbers({0}));
    // Fifteen items, which withItem() addresses by position from 1.
    m.insert(QStringLiteral("lap"), numbers({-1, 10, 3, 2, 0.45, 0, 61.5, 30.25, 31.25, 0, 61.5, 92.75, 1.5, 2.25, 2500}));
    m.insert(QStringLiteral("inputs"), numbers({80, 0, 0, -12}));
    m.insert(QStringLiteral("pos"), 2);
    m.insert(QStringLiteral("flag"), 1);
    m.insert(QStringLiteral("aids"), numbers({1, 0, 1, 1}));
    m.insert(QStringLiteral("lock"), numbers({0, 0, 1, 0}));
    m.insert(QStringLiteral("grip"), numbers({95, 96, 97, 98}));
    m.insert(QStringLiteral("trans"), numbers({6, 4, 8500, 7200, 55.5}));
    m.insert(QStringLiteral("oil"), numbers({104.7, 450}));
    m.insert(QStringLiteral("water"), numbers({88.9, 120}));
    m.insert(QStringLiteral("fuel"), numbers({80, 32.5, 300}));
    m.insert(QStringLiteral("state"), numbers({2, 5, 2}));
    m.insert(QStringLiteral("dmgBrake"), numbers({0, 1, 2, 3}));
    m.insert(QStringLiteral("dmgSusp"), numbers({4, 5, 6, 7}));
    m.insert(QStringLiteral("dmgCar"), numbers({8, 9}));
    m.insert(QStringLiteral("tyreTemp"), numbers({85.5, 86.25, 80.75, 81}));
    m.insert(QStringLiteral("brakeTemp"), numbers({400.9, 410.1, 300.5, 301}));
    m.insert(QStringLiteral("tyrePres"), numbers({180, 181, 170, 171}));
    m.insert(QStringLiteral("tyreWear"), numbers({3, 4, 5, 6}));
    // Fixed at 2, in line with "pos" above, so a count below 2 leaves this car without an entry in
    // the arrays below.
    m.insert(QStringLiteral("carID"), 2);
    m.insert(QStringLiteral("numCars"), cars);
    QJsonArray x, z, rp;
    // The arrays get one entry per car, in step with "numCars"; car 3 has x 103, z -3 and rp 3.
    for (int i = 1; i <= cars; ++i) {
        x.append(100 + i);
        z.append(-i);
        rp.append(i);
    }
    m.insert(QStringLiteral("x"), x);
    m.insert(QStringLiteral("z"), z);
    m.insert(QStringLiteral("rp"), rp);
    return m;
}

} // namespace hubtest
