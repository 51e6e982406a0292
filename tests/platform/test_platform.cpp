/*
 * Checks how launch options are read from a command line and how they are removed from the real
 * argv. The table-driven test feeds string lists to parseLaunchOptions and compares the parsed
 * fields, the arguments left over and the number of errors. Another test hands takeLaunchOptions a
 * writable argc and argv, as main() would, and looks at both afterwards. The last one checks the
 * name reported for the system the test runs on.
 */
#include "platform/Platform.h"

#include <QTest>
#include <vector>

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void launchOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("errors");
        const QString app = "kestrova";
        QTest::newRow("none") << QStringList{app} << "" << false << "" << QStringList{app} << 0;
        QTest::newRow("all three") << QStringList{app, "--platform", "Win", "--simulator", "--data-dir", "/tmp/k"}
                                   << "Win" << true << "/tmp/k" << QStringList{app} << 0;
        QTest::newRow("with =") << QStringList{app, "--platform=iPhone OS", "--data-dir=/d"} << "iPhone OS" << false
                                << "/d" << QStringList{app} << 0;
        QTest::newRow("Qt's own options stay") << QStringList{app, "-style", "fusion", "--simulator"} << "" << true
                                               << "" << QStringList{app, "-style", "fusion"} << 0;
        // A missing value counts as one error, and the option itself is still removed from the
        // others.
        QTest::newRow("value missing at the end") << QStringList{app, "--platform"} << "" << false << ""
                                                  << QStringList{app} << 1;
        // The next option is not swallowed as the folder name: --simulator still takes effect and
        // dataDir stays empty.
        QTest::newRow("value missing before an option")
            << QStringList{app, "--data-dir", "--simulator"} << "" << true << "" << QStringList{app} << 1;
        QTest::newRow("argv[0] is never an option") << QStringList{"--simulator"} << "" << false << ""
                                                    << QStringList{"--simulator"} << 0;
    }
    void launchOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, platform);
        QFETCH(bool, simulator);
        QFETCH(QString, dataDir);
        QFETCH(QStringList, others);
        QFETCH(int, errors);
        const plat::LaunchOptions o = plat::parseLaunchOptions(args);
        QCOMPARE(o.platform, platform);
        QCOMPARE(o.simulator, simulator);
        QCOMPARE(o.dataDir, dataDir);
        QCOMPARE(o.others, others);
        QCOMPARE(int(o.errors.size()), errors);
    }

    // Qt would take "--platform Win" as its display plugin and stop.
    void optionsAreTakenOutOfArgvBeforeQtSeesThem()
    {
        std::vector<QByteArray> store{"kestrova", "--platform", "Win", "-style", "fusion", "--data-dir", "/x"};
        // The pointers lead into the buffers of store, so store must not change while argv is in
        // use.
        std::vector<char*> argv;
        for (auto& s : store)
            argv.push_back(s.data());
        // As in main(), a null follows the last argument and argc does not count it.
        argv.push_back(nullptr);
        int argc = int(store.size());
        const plat::LaunchOptions o = plat::takeLaunchOptions(argc, argv.data());
        QCOMPARE(o.platform, QString("Win"));
        QCOMPARE(o.dataDir, QString("/x"));
        // Seven arguments less two options with a value each leave 7 - 4 = 3, and the null has to
        // move up to argv[3].
        QCOMPARE(argc, 3);
        QCOMPARE(QByteArray(argv[0]), QByteArray("kestrova"));
        QCOMPARE(QByteArray(argv[1]), QByteArray("-style"));
        QCOMPARE(QByteArray(argv[2]), QByteArray("fusion"));
        QCOMPARE(argv[3], nullptr);
    }

    void thisDesktopTakesNoPlatformBranch()
    {
        const QString name = plat::nativePlatformName();
        QVERIFY(!name.isEmpty());
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
        // Qt defines Q_OS_LINUX on Android too, hence the second condition.
        QCOMPARE(name, QString("Linux"));
#endif
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
