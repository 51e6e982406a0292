/*
 * Runs ConfigManager against real files in temporary folders, covering defaults, stored values,
 * personal bests, unreadable files and failed writes. Most tests change settings through one
 * store, then load a second one over the same folder, which proves that the value came from the
 * disk and not from memory. Log lines are checked through LogCapture, which has to exist before
 * the call that writes them. A function ending in _data supplies rows, and Qt Test runs the
 * function of the same name once for each.
 */
#include "app/ConfigManager.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

using OptD = std::optional<double>;
using OptS = std::optional<QString>;

// The defaults form a valid record (30.1 + 29.9 + 29.9 = 89.9) that beats the stored lap of 90.5.
// A row that changes one field therefore tests that field alone.
struct PBArgs {
    OptS track = QStringLiteral("Azure Circuit_GP");
    OptS car = QStringLiteral("Formula B");
    OptD laptime = 89.9, s1 = 30.1, s2 = 29.9, s3 = 29.9;
};

// A missing file and an empty one both give empty bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper only, so after a failure here the calling test is
// marked as failed but runs on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Gives an empty object when the file is missing or does not hold a JSON object.
QJsonObject fileObject(const QString& path) { return QJsonDocument::fromJson(readAll(path)).object(); }

// A store over its own temporary documents folder.
struct Store {
    // The order of the members matters: the folder must exist before paths takes its name, and cfg
    // must go before the folder is deleted.
    QTemporaryDir dir;
    plat::Paths paths{dir.path()};
    ConfigManager cfg{paths};
    QString file() const { return paths.documentsFile(QStringLiteral("kestrova.json")); }
};

} // namespace

// Qt Test carries these types through addColumn and QFETCH as meta types, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(PBArgs)
Q_DECLARE_METATYPE(PersonalBestRecord)
Q_DECLARE_METATYPE(std::optional<PersonalBestRecord>)

class TestConfigManager : public QObject {
    Q_OBJECT
private slots:
    void withNoFileEveryReadGivesItsDefault()
    {
        LogCapture log;
        Store s;
        s.cfg.load();
        QVERIFY(log.has("No Config table found"));
        QCOMPARE(s.cfg.getToggle("useMph"), false);
        QCOMPARE(s.cfg.getValue("deviceGroup", 0), QJsonValue(0));
        QCOMPARE(s.cfg.getPB(QString("Azure Circuit"), QString("Formula B")), PersonalBestRecord{});
        // No value at all means that no lap table was ever stored; after resetAllPBs() there is an
        // empty table instead.
        QVERIFY(!s.cfg.getAllPBs().has_value());
        QVERIFY(!QFile::exists(s.file())); // reading writes nothing
    }

    // In each row the stored value differs from the default, so a getter that took false, 0 or ""
    // for "not set" would return the wrong one. The toggle is true only for a stored true: the
    // text "Joypad" gives false.
    void storedFalseZeroAndEmptyAreNotDefaults_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QJsonValue>("def");
        QTest::addColumn<bool>("toggle");
        QTest::newRow("false") << QJsonValue(false) << QJsonValue(true) << false;
        QTest::newRow("true") << QJsonValue(true) << QJsonValue(false) << true;
        QTest::newRow("0") << QJsonValue(0) << QJsonValue(5) << false;
        QTest::newRow("empty text") << QJsonValue("") << QJsonValue("192.168.1.5") << false;
        QTest::newRow("text") << QJsonValue("Joypad") << QJsonValue("") << false;
        QTest::newRow("colour") << QJsonValue(QJsonArray{0.1, 0.1, 0.1, 1}) << QJsonValue() << false;
    }
    void storedFalseZeroAndEmptyAreNotDefaults()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QJsonValue, def);
        QFETCH(bool, toggle);
        Store s;
        s.cfg.load();
        s.cfg.setValue("key", stored);
        QCOMPARE(s.cfg.getValue("key", def), stored);
        QCOMPARE(s.cfg.getToggle("key"), toggle);
        // A key that was not stored still gives the default, even though the file now exists.
        QCOMPARE(s.cfg.getValue("other", def), def);

        // The file holds it at once, and a new store reads it back the same.
        QCOMPARE(fileObject(s.file()).value("key"), stored);
        ConfigManager again(s.paths);
        again.load();
        QCOMPARE(again.getValue("key", def), stored);
        QCOMPARE(again.getToggle("key"), toggle);
    }

    void setPB_data()
    {
        QTest::addColumn<std::optional<PersonalBestRecord>>("before");
        QTest::addColumn<PBArgs>("args");
        QTest::addColumn<bool>("accepted");

        const std::optional<PersonalBestRecord> none;
        // Laps are in the first field and the sectors follow: 30 + 30 + 30.5 = 90.5.
        const std::optional<PersonalBestRecord> stored = PersonalBestRecord{90.5, 30, 30, 30.5};
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Starts from the valid defaults and applies one change, so each row shows only what sets
        // it apart.
        auto with = [](auto change) {
            PBArgs a;
            change(a);
            return a;
        };

        QTest::newRow("first record") << none << PBArgs{} << true;
        QTest::newRow("slower") << stored << with([](PBArgs& a) { a.laptime = 91.0; }) << false;
        // An equal lap is accepted and brings its own sectors: 30, 30, 30.5 become 30.1, 29.9,
        // 29.9.
        QTest::newRow("equal, other sectors") << stored << with([](PBArgs& a) { a.laptime = 90.5; }) << true;
        QTest::newRow("faster") << stored << PBArgs{} << true;
        // A stored lap of 0 counts as no record, so even 200 is taken. Compared as a plain number,
        // 0 could not be beaten.
        QTest::newRow("stored lap 0") << std::optional(PersonalBestRecord{0, 30, 30, 30}) << with([](PBArgs& a) {
            a.laptime = 200;
        }) << true;
        // 0 is less than 90.5 and would pass as faster, so the range check has to refuse it.
        QTest::newRow("lap 0") << stored << with([](PBArgs& a) { a.laptime = 0.0; }) << false;
        // With no stored record a slower lap cannot be the reason for the refusal; only the bad
        // value can.
        QTest::newRow("lap negative") << none << with([](PBArgs& a) { a.laptime = -1.0; }) << false;
        QTest::newRow("s1 0") << none << with([](PBArgs& a) { a.s1 = 0.0; }) << false;
        QTest::newRow("s2 negative") << none << with([](PBArgs& a) { a.s2 = -0.001; }) << false;
        QTest::newRow("s3 -1") << stored << with([](PBArgs& a) { a.s3 = -1.0; }) << false;
        QTest::newRow("no track") << none << with([](PBArgs& a) { a.track.reset(); }) << false;
        QTest::newRow("no car") << none << with([](PBArgs& a) { a.car.reset(); }) << false;
        QTest::newRow("no lap") << none << with([](PBArgs& a) { a.laptime.reset(); }) << false;
        QTest::newRow("no s1") << none << with([](PBArgs& a) { a.s1.reset(); }) << false;
        QTest::newRow("no s2") << none << with([](PBArgs& a) { a.s2.reset(); }) << false;
        QTest::newRow("no s3") << none << with([](PBArgs& a) { a.s3.reset(); }) << false;
        // JSON cannot express NaN or infinity, so such values must be refused before they reach
        // the file.
        QTest::newRow("lap NaN") << none << with([nan](PBArgs& a) { a.laptime = nan; }) << false;
        QTest::newRow("s2 infinite") << none << with([inf](PBArgs& a) { a.s2 = inf; }) << false;
    }
    void setPB()
    {
        QFETCH(std::optional<PersonalBestRecord>, before);
        QFETCH(PBArgs, args);
        QFETCH(bool, accepted);
        const QString track = "Azure Circuit_GP", car = "Formula B";
        Store s;
        s.cfg.load();
        if (before) {
            // Written directly so that even a lap of 0 can stand in the file.
            s.cfg.setValue("laptimes",
                           QJsonObject{{track, QJsonObject{{car, QJsonObject{{"laptime", before->laptime},
                                                                              {"s1", before->s1},
                                                                              {"s2", before->s2},
                                                                              {"s3", before->s3}}}}}});
        }
        // Taken after the earlier record is written. With no earlier record there is no file yet
        // and this is empty.
        const QByteArray fileBefore = readAll(s.file());

        QCOMPARE(s.cfg.setPB(args.track, args.car, args.laptime, args.s1, args.s2, args.s3), accepted);

        // The optionals may be dereferenced because accepted rows have all the fields set. A
        // refused call must leave the earlier record, or zeros if there was none.
        const PersonalBestRecord expected = accepted
            ? PersonalBestRecord{*args.laptime, *args.s1, *args.s2, *args.s3}
            : before.value_or(PersonalBestRecord{});
        QCOMPARE(s.cfg.getPB(track, car), expected);
        if (accepted) {
            ConfigManager again(s.paths);
            again.load();
            QCOMPARE(again.getPB(track, car), expected);
        } else {
            // A refused record must not even cause a rewrite with other bytes, and must not create
            // a file.
            QCOMPARE(readAll(s.file()), fileBefore);
        }
    }

    // Names are matched whole: "Azure Circuit" and "Azure Circuit_GP" are two tracks, and a
    // missing track or car gives zeros.
    void getPBOfAnotherTrackOrCarIsZero()
    {
        Store s;
        s.cfg.load();
        QVERIFY(s.cfg.setPB(QString("Azure Circuit"), QString("Formula B"), 80, 20, 30, 30));
        QCOMPARE(s.cfg.getPB(QString("Azure Circuit"), QString("GT3 R")), PersonalBestRecord{});
        QCOMPARE(s.cfg.getPB(QString("Azure Circuit_GP"), QString("Formula B")), PersonalBestRecord{});
        QCOMPARE(s.cfg.getPB(std::nullopt, QString("Formula B")), PersonalBestRecord{});
        QCOMPARE(s.cfg.getPB(QString("Azure Circuit"), std::nullopt), PersonalBestRecord{});
        const auto all = s.cfg.getAllPBs();
        QVERIFY(all.has_value());
        // The failed lookups above must not have added entries of their own.
        QCOMPARE(all->keys(), QStringList{"Azure Circuit"});
    }

    void resetAllPBsLeavesAnEmptyTable()
    {
        Store s;
        s.cfg.load();
        s.cfg.setToggle("useMph", true);
        QVERIFY(s.cfg.setPB(QString("Azure Circuit"), QString("Formula B"), 80, 20, 30, 30));
        s.cfg.resetAllPBs();
        QCOMPARE(s.cfg.getAllPBs(), std::optional(QJsonObject{}));
        QCOMPARE(s.cfg.getPB(QString("Azure Circuit"), QString("Formula B")), PersonalBestRecord{});

        ConfigManager again(s.paths);
        again.load();
        QCOMPARE(again.getAllPBs(), std::optional(QJsonObject{}));
        // The reset touches the lap table only; other settings stay in the file.
        QCOMPARE(again.getToggle("useMph"), true);
    }

    void everythingSurvivesASecondStore()
    {
        Store s;
        s.cfg.load();
        s.cfg.setToggle("consoleMode", true);
        s.cfg.setValue("deviceGroup", 2);
        s.cfg.setValue("IPFilter", "192.168.1.20");
        QVERIFY(s.cfg.setPB(QString("Azure Circuit_GP"), QString("Formula B"), 92.347, 30.111, 31.005, 31.231));
        QVERIFY(s.cfg.setPB(QString("Azure Circuit_GP"), QString("GT3 R"), 101.001, 33.3, 33.4, 34.301));

        // Created after the first store has loaded, so the line checked below can only come from
        // the second.
        LogCapture log;
        ConfigManager again(s.paths);
        again.load();
        QVERIFY(log.has("Existing Config table loaded"));
        QCOMPARE(again.getToggle("consoleMode"), true);
        QCOMPARE(again.getValue("deviceGroup", 0), QJsonValue(2));
        QCOMPARE(again.getValue("IPFilter", ""), QJsonValue("192.168.1.20"));
        // Exact, not fuzzy: the text in the file must give back the same doubles.
        const PersonalBestRecord pb = again.getPB(QString("Azure Circuit_GP"), QString("Formula B"));
        QVERIFY(pb.laptime == 92.347);
        QVERIFY(pb == (PersonalBestRecord{92.347, 30.111, 31.005, 31.231}));
        QVERIFY(readAll(s.file()).contains("92.347"));
        // Both cars are kept under the one track, so the second setPB() did not replace the first.
        QCOMPARE(again.getAllPBs()->value("Azure Circuit_GP").toObject().size(), 2);
    }

    // Covers text that is not JSON, a file cut off midway, and valid JSON whose top level is not
    // an object. All of them count as unreadable.
    void corruptFileIsKeptAsideNotOverwritten_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("earlierBadFile");
        QTest::newRow("garbage") << QByteArray("\x01\xff not json at all") << false;
        QTest::newRow("cut short") << QByteArray("{\"useMph\":true,\"laptimes\":{\"Azure Circuit\":{\"Formula")
                                   << false;
        QTest::newRow("array") << QByteArray("[1,2,3]") << false;
        QTest::newRow("scalar") << QByteArray("5") << false;
        QTest::newRow("earlier .bad kept too") << QByteArray("{]") << true;
    }
    void corruptFileIsKeptAsideNotOverwritten()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, earlierBadFile);
        Store s;
        writeAll(s.file(), text);
        if (earlierBadFile)
            writeAll(s.file() + ".bad", "older");

        LogCapture log;
        s.cfg.load();
        QVERIFY(!log.has("Existing Config table loaded"));
        // The cut-short text begins with "useMph":true, yet nothing is salvaged from it: the
        // toggle reads as its default.
        QCOMPARE(s.cfg.getToggle("useMph"), false);
        QVERIFY(!s.cfg.getAllPBs().has_value());
        QCOMPARE(readAll(s.file()), text); // loading alone leaves it as it was

        // The first change is what moves the unreadable file aside, because only then would it be
        // overwritten.
        s.cfg.setValue("AppStartCount", 1);
        // The first free name is used: ".bad" normally, ".bad1" when an older ".bad" is already
        // there, so neither copy is lost.
        const QString aside = s.file() + (earlierBadFile ? ".bad1" : ".bad");
        QCOMPARE(readAll(aside), text);
        if (earlierBadFile)
            QCOMPARE(readAll(s.file() + ".bad"), QByteArray("older"));
        QVERIFY(log.hasPrefix("Unreadable Config file kept as kestrova.json.bad"));
        // The new file starts from nothing but the changed key.
        QCOMPARE(fileObject(s.file()), (QJsonObject{{"AppStartCount", 1}}));

        // Moved once: the next change just rewrites the new file.
        s.cfg.setValue("AppStartCount", 2);
        QCOMPARE(readAll(aside), text);
        // No second copy may appear: with the plain name that would be ".bad1" or ".bad2".
        QVERIFY(!QFile::exists(aside + "1") && !QFile::exists(s.file() + ".bad2"));
    }

    void unwritableFolderKeepsTheChangeInMemory_data()
    {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("read-only folder") << false;
        QTest::newRow("folder path is a file") << true;
    }
    void unwritableFolderKeepsTheChangeInMemory()
    {
        QFETCH(bool, folderIsAFile);
        QTemporaryDir root;
        const QString docs = root.path() + "/documents";
        if (folderIsAFile) {
            writeAll(docs, "not a folder");
        } else {
            QVERIFY(QDir().mkpath(docs));
            // Without the write permission no file can be created in the folder, while the execute
            // permission still lets it be entered.
            QVERIFY(QFile::setPermissions(docs, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(docs + "/probe");
            // Root ignores permission bits, so the case is tried out first and skipped if a file
            // can be created after all. The permissions are put back before the skip.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(docs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("The folder stays writable for this user (root)");
            }
        }

        plat::Paths paths(root.path());
        ConfigManager cfg(paths);
        cfg.load();
        LogCapture log;
        cfg.setToggle("useMph", true);
        QVERIFY(log.has("Could not open Config for update"));
        QCOMPARE(cfg.getToggle("useMph"), true);
        // True means that the record was accepted, not that it reached the disk.
        QVERIFY(cfg.setPB(QString("Azure Circuit"), QString("Formula B"), 80, 20, 30, 30));

        // Once the folder can be written again, the next change carries the earlier ones.
        if (folderIsAFile)
            QVERIFY(QFile::remove(docs) && QDir().mkpath(docs));
        else
            QVERIFY(QFile::setPermissions(docs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Each write carries the whole table, so this one also saves useMph and the lap that
        // failed before.
        cfg.setValue("deviceGroup", 1);
        ConfigManager again(paths);
        again.load();
        QCOMPARE(again.getToggle("useMph"), true);
        QCOMPARE(again.getValue("deviceGroup", 0), QJsonValue(1));
        QCOMPARE(again.getPB(QString("Azure Circuit"), QString("Formula B")), (PersonalBestRecord{80, 20, 30, 30}));
    }

    void writeInterruptedBeforeCommitLeavesTheOldFile()
    {
        Store s;
        s.cfg.load();
        QVERIFY(s.cfg.setPB(QString("Azure Circuit"), QString("Formula B"), 80, 20, 30, 30));
        const QByteArray old = readAll(s.file());

        // Starts as false, so the check below also fails if the hook is never called.
        bool oldFileWholeAtCrash = false;
        // Returning false abandons the write just before the new file would take the old one's
        // place, as a crash there would.
        s.cfg.setBeforeCommitHook([&] {
            oldFileWholeAtCrash = readAll(s.file()) == old;
            return false;
        });
        LogCapture log;
        // 79 beats the stored 80 and is accepted, although its write is abandoned.
        QVERIFY(s.cfg.setPB(QString("Azure Circuit"), QString("Formula B"), 79, 20, 29, 30));
        QVERIFY(oldFileWholeAtCrash);
        QCOMPARE(readAll(s.file()), old);
        QVERIFY(log.hasPrefix("Could not write Config update"));
        // The abandoned write must not leave its temporary file behind.
        QCOMPARE(QDir(s.paths.documentsDir()).entryList(QDir::Files), QStringList{"kestrova.json"});
        QCOMPARE(s.cfg.getPB(QString("Azure Circuit"), QString("Formula B")), (PersonalBestRecord{79, 20, 29, 30}));

        s.cfg.setBeforeCommitHook({});
        // Changing an unrelated setting writes the table again, and the lap of 79 that existed
        // only in memory goes with it.
        s.cfg.setToggle("useBar", true);
        ConfigManager again(s.paths);
        again.load();
        QCOMPARE(again.getPB(QString("Azure Circuit"), QString("Formula B")), (PersonalBestRecord{79, 20, 29, 30}));
    }

    // Only the config file's name plus a dot and six characters counts as a leftover. The kept
    // names come close to that: shorter endings, a longer one, and the same ending on another base
    // name.
    void staleTemporaryFileOfAKilledWriteIsRemovedAtStart()
    {
        Store s;
        writeAll(s.file(), R"({"useBar":true})");
        // What a write killed before its rename leaves, beside files that are not ours to remove.
        const QString stale = s.file() + ".Qa7mZk";
        writeAll(stale, R"({"useBar":fa)");
        const QStringList kept{"kestrova.json", "kestrova.json.bad", "kestrova.json.bad12", "kestrova.json.old",
                               "kestrova.json.Qa7mZk.x", "other.json.Qa7mZk"};
        // Skips the first name, since kestrova.json already holds the real settings.
        for (const QString& name : kept.mid(1))
            writeAll(s.paths.documentsFile(name), "x");

        LogCapture log;
        s.cfg.load();
        QVERIFY(!QFile::exists(stale));
        QVERIFY(log.has("Removed the temporary file of an interrupted Config write: kestrova.json.Qa7mZk"));
        // Both lists are sorted the same way, as the folder listing may come in another order.
        QStringList left = QDir(s.paths.documentsDir()).entryList(QDir::Files);
        left.sort();
        QStringList want = kept;
        want.sort();
        QCOMPARE(left, want);
        // The settings come from the real file, not from the half-written one that was removed.
        QVERIFY(s.cfg.getToggle("useBar"));
    }
};

// Needs no display: this main creates a core application only. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestConfigManager)
#include "test_ConfigManager.moc"
