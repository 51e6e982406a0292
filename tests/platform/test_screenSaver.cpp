// Keeping a Linux desktop's display awake: the inhibitor's calls against a session bus of
// the test's own (a dbus-daemon it starts with its own configuration) and a screen saver
// service of its own on that bus. Nothing reaches the user's session bus.
#include "platform/NativeServices.h"
#include "platform/ScreenSaverInhibitor.h"

#include "tests/app/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The service the desktop would run, answering on the test's bus.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    quint32 nextCookie = 41;

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        calls << QStringLiteral("Inhibit %1|%2").arg(application, reason);
        return ++nextCookie;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

// A bus for this test alone: listens on a socket in the test's folder, lets anyone own a name.
const char* const kBusConfig =
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:path=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context='default'>\n"
    "    <allow send_destination='*' eavesdrop='true'/>\n"
    "    <allow eavesdrop='true'/>\n"
    "    <allow own='*'/>\n"
    "  </policy>\n"
    "</busconfig>\n";

} // namespace

class TestScreenSaver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        QVERIFY2(!daemon.isEmpty(), "dbus-daemon is missing: scripts/deps.sh installs it");
        QVERIFY(dir_.isValid());
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString::fromLatin1(kBusConfig).arg(dir_.filePath(QStringLiteral("bus"))).toUtf8());
        f.close();
        bus_.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
        QVERIFY(bus_.waitForStarted(10000));
        QVERIFY(bus_.waitForReadyRead(10000));
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        QVERIFY2(address_.startsWith(QLatin1String("unix:")), qPrintable(address_));
        // The app's own session bus is this one from here on.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());

        service_ = QDBusConnection::connectToBus(address_, QStringLiteral("screen-saver-service"));
        QVERIFY(service_.isConnected());
        QVERIFY(service_.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver_,
                                        QDBusConnection::ExportAllSlots));
        QVERIFY(service_.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        client_ = QDBusConnection::connectToBus(address_, QStringLiteral("app"));
        QVERIFY(client_.isConnected());
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("screen-saver-service"));
        bus_.kill();
        bus_.waitForFinished(5000);
    }
    void init() { saver_.calls.clear(); }

    void inhibitsWhileWantedAndReleasesWithItsCookie()
    {
        plat::ScreenSaverInhibitor inhibitor(client_, QStringLiteral("Kestrova"), QStringLiteral("telemetry"));
        inhibitor.setInhibited(true);
        inhibitor.setInhibited(true); // asked twice: one inhibition
        QTRY_VERIFY(inhibitor.cookie().has_value());
        QCOMPARE(saver_.calls, QStringList{"Inhibit Kestrova|telemetry"});
        const quint32 cookie = *inhibitor.cookie();
        inhibitor.setInhibited(false);
        QVERIFY(!inhibitor.cookie());
        QTRY_COMPARE(saver_.calls.size(), 2);
        QCOMPARE(saver_.calls.last(), QStringLiteral("UnInhibit %1").arg(cookie));
        inhibitor.setInhibited(false);
        QTest::qWait(50); // nothing more may come
        QCOMPARE(saver_.calls.size(), 2);

        // Blocked again: a new inhibition.
        inhibitor.setInhibited(true);
        QTRY_COMPARE(saver_.calls.size(), 3);
        QTRY_VERIFY(inhibitor.cookie().has_value());
        QVERIFY(*inhibitor.cookie() != cookie);
        inhibitor.setInhibited(false);
        QTRY_COMPARE(saver_.calls.size(), 4);
    }

    void releaseBeforeTheAnswerStillReleases()
    {
        plat::ScreenSaverInhibitor inhibitor(client_, QStringLiteral("Kestrova"), QStringLiteral("telemetry"));
        inhibitor.setInhibited(true);
        inhibitor.setInhibited(false); // the answer to Inhibit is not in yet
        QTRY_COMPARE(saver_.calls.size(), 2);
        QVERIFY(saver_.calls.at(1).startsWith(QLatin1String("UnInhibit ")));
        QVERIFY(!inhibitor.cookie());
    }

    void heldInhibitionIsReleasedWhenTheAppEnds()
    {
        {
            plat::ScreenSaverInhibitor inhibitor(client_, QStringLiteral("Kestrova"), QStringLiteral("telemetry"));
            inhibitor.setInhibited(true);
            QTRY_VERIFY(inhibitor.cookie().has_value());
        }
        QTRY_COMPARE(saver_.calls.size(), 2);
        QVERIFY(saver_.calls.at(1).startsWith(QLatin1String("UnInhibit ")));
    }

    void noScreenSaverServiceIsLoggedOnce()
    {
        LogCapture logs;
        plat::ScreenSaverInhibitor::Target absent;
        absent.service = QStringLiteral("org.example.NoSuchScreenSaver");
        plat::ScreenSaverInhibitor inhibitor(client_, QStringLiteral("Kestrova"), QStringLiteral("telemetry"), absent);
        QSignalSpy settled(&inhibitor, &plat::ScreenSaverInhibitor::settled);
        for (int i = 0; i < 3; ++i) {
            inhibitor.setInhibited(true);
            QTRY_COMPARE(settled.count(), i + 1);
            inhibitor.setInhibited(false);
        }
        QVERIFY(!inhibitor.cookie());
        QCOMPARE(logs.lines.filter(QStringLiteral("Inhibit failed")).size(), 1);
    }

    // The service the app builds: the hub's block and allow reach the session bus.
    void desktopDeviceIdleInhibitsOnTheSessionBus()
    {
        auto idle = std::make_unique<plat::DesktopDeviceIdle>();
        idle->setIdleTimerEnabled(false);
        QTRY_COMPARE(saver_.calls.size(), 1);
        QVERIFY(saver_.calls.at(0).startsWith(QLatin1String("Inhibit ")));
        idle->setIdleTimerEnabled(false); // no news: nothing sent
        idle->setIdleTimerEnabled(true);
        QTRY_COMPARE(saver_.calls.size(), 2);
        QCOMPARE(saver_.calls.at(1), QStringLiteral("UnInhibit %1").arg(saver_.nextCookie));
        idle->setIdleTimerEnabled(false);
        QTRY_COMPARE(saver_.calls.size(), 3);
        idle.reset(); // ends blocked, the answer perhaps not in yet: released all the same
        QTRY_COMPARE(saver_.calls.size(), 4);
        QCOMPARE(saver_.calls.at(3), QStringLiteral("UnInhibit %1").arg(saver_.nextCookie));
    }

private:
    QTemporaryDir dir_;
    QProcess bus_;
    QString address_;
    FakeScreenSaver saver_;
    QDBusConnection service_{QString()};
    QDBusConnection client_{QString()};
};

QTEST_GUILESS_MAIN(TestScreenSaver)
#include "test_screenSaver.moc"
