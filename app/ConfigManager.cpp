/*
 * Keeps the settings and personal bests in one in-memory JSON object, which load() fills from disk
 * and the setters change and then save through write(). Getters answer from memory, so a change
 * counts at once even if its save fails. load() has to run before the first setter: a write puts
 * out the whole object, so it would otherwise replace the stored settings with just the new key.
 * When load() finds content it can't use it sets keepOldFile_, and the next write() first renames
 * that file so that it isn't overwritten.
 */
#include "ConfigManager.h"

#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <cmath>

namespace {

// Far above any real settings file; a bigger one is not ours to parse whole.
constexpr qint64 MAX_FILE_BYTES = 16 * 1024 * 1024;

bool usable(const std::optional<double>& t) { return t && std::isfinite(*t); }

} // namespace

ConfigManager::ConfigManager(plat::Paths paths) : paths_(std::move(paths)) {}

QString ConfigManager::filePath() const { return paths_.documentsFile(QString::fromLatin1(FILE_NAME)); }

// A write killed half-way leaves its temporary file beside the settings file, named as
// QSaveFile names it (the file name and six random letters or digits).
void ConfigManager::removeStaleTemporaryFiles()
{
    const QFileInfo file(filePath());
    const QDir dir = file.dir();
    // The pattern wants exactly six characters after the last dot, which keeps the set-aside files
    // out of it: "bad" has three and the longest, "bad99", has five.
    static const QRegularExpression temporary(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                                  .arg(QRegularExpression::escape(QString::fromLatin1(FILE_NAME))));
    const QStringList candidates = dir.entryList({QString::fromLatin1(FILE_NAME) + QStringLiteral(".*")},
                                                 QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        if (!temporary.match(name).hasMatch())
            continue; // ".bad" files hold an unreadable file kept for the player
        if (QFile::remove(dir.filePath(name)))
            plat::log(QStringLiteral("Removed the temporary file of an interrupted Config write: ") + name);
    }
}

void ConfigManager::load()
{
    settings_ = {};
    keepOldFile_ = false;
    removeStaleTemporaryFiles();

    QFile f(filePath());
    const bool exists = f.exists();
    QByteArray text;
    bool readOk = false;
    if (f.open(QIODevice::ReadOnly)) {
        if (f.size() > MAX_FILE_BYTES) {
            plat::log(QStringLiteral("Config file too large (%1 bytes), not read").arg(f.size()));
        } else {
            text = f.readAll();
            readOk = f.error() == QFileDevice::NoError;
        }
        f.close();
    }

    // A file over the limit, one that can't be opened and one of zero length all arrive here
    // without text. Only the zero-length one was read without error, so the next write may simply
    // replace it.
    if (text.isEmpty()) {
        // Something is there that we could not read: it may still hold the player's data.
        keepOldFile_ = exists && !readOk;
        plat::log(QStringLiteral("No Config table found"));
        return;
    }

    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    // Valid JSON with an array at the top is refused too, since settings are looked up by key.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        keepOldFile_ = true;
        plat::log(QStringLiteral("Config table could not be decoded (%1), starting with empty settings")
                      .arg(err.error != QJsonParseError::NoError ? err.errorString()
                                                                  : QStringLiteral("not an object")));
        return;
    }
    settings_ = doc.object();
    plat::log(QStringLiteral("Existing Config table loaded"));
}

bool ConfigManager::getToggle(const QString& key) const { return settings_.value(key).toBool(false); }

void ConfigManager::setToggle(const QString& key, bool value)
{
    settings_.insert(key, value);
    write();
}

QJsonValue ConfigManager::getValue(const QString& key, const QJsonValue& def) const
{
    const QJsonValue v = settings_.value(key);
    return v.isUndefined() || v.isNull() ? def : v;
}

void ConfigManager::setValue(const QString& key, const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        settings_.remove(key);
    else
        settings_.insert(key, value);
    write();
}

bool ConfigManager::setPB(const std::optional<QString>& track, const std::optional<QString>& car,
                          std::optional<double> laptime, std::optional<double> s1,
                          std::optional<double> s2, std::optional<double> s3)
{
    // NaN has to be caught here: NaN <= 0 is false, so it would pass the test below.
    if (!track || !car || !usable(laptime) || !usable(s1) || !usable(s2) || !usable(s3))
        return false;
    if (*laptime <= 0 || *s1 <= 0 || *s2 <= 0 || *s3 <= 0)
        return false;

    // Anything under `laptimes` that is not an object holds no record and is replaced.
    QJsonObject all = settings_.value(QLatin1String(LAPTIMES)).toObject();
    QJsonObject cars = all.value(*track).toObject();
    const QJsonObject old = cars.value(*car).toObject();
    const double oldLap = old.value(QLatin1String("laptime")).toDouble(0);
    // An equal time gets through and replaces the sectors. With 83.2 stored, 83.5 is turned down
    // while 83.2 or 82.9 is saved. A missing or non-numeric old time reads as 0 and never blocks a
    // new one.
    if (oldLap > 0 && oldLap < *laptime)
        return false;

    // QJsonObject has value semantics, so cars and all are copies. Each must be put back into its
    // parent, innermost first, or the record would never reach settings_.
    cars.insert(*car, QJsonObject{{QStringLiteral("laptime"), *laptime},
                                  {QStringLiteral("s1"), *s1},
                                  {QStringLiteral("s2"), *s2},
                                  {QStringLiteral("s3"), *s3}});
    all.insert(*track, cars);
    settings_.insert(QLatin1String(LAPTIMES), all);
    write();
    return true;
}

PersonalBestRecord ConfigManager::getPB(const std::optional<QString>& track,
                                        const std::optional<QString>& car) const
{
    if (!track || !car)
        return {};
    // toObject() gives an empty object when a level is missing or of another type, so an unknown
    // track or car ends in four zeros without a check at each step.
    const QJsonObject rec = settings_.value(QLatin1String(LAPTIMES))
                                .toObject()
                                .value(*track)
                                .toObject()
                                .value(*car)
                                .toObject();
    return {rec.value(QLatin1String("laptime")).toDouble(0), rec.value(QLatin1String("s1")).toDouble(0),
            rec.value(QLatin1String("s2")).toDouble(0), rec.value(QLatin1String("s3")).toDouble(0)};
}

std::optional<QJsonObject> ConfigManager::getAllPBs() const
{
    const QJsonValue v = settings_.value(QLatin1String(LAPTIMES));
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

void ConfigManager::resetAllPBs()
{
    // Stores an empty object and keeps the key, so getAllPBs() then returns an empty object and
    // not nullopt.
    settings_.insert(QLatin1String(LAPTIMES), QJsonObject{});
    write();
}

// Finds a free name next to the file and renames the unreadable file to it.
bool ConfigManager::moveBadFileAside()
{
    const QString path = filePath();
    if (!QFile::exists(path))
        return true;
    for (int i = 0; i < 100; ++i) {
        // Tries ".bad", then ".bad1" up to ".bad99". Only a taken name leads to another round; a
        // failed rename ends the search.
        const QString aside = path + (i == 0 ? QStringLiteral(".bad") : QStringLiteral(".bad%1").arg(i));
        if (QFile::exists(aside))
            continue;
        if (QFile::rename(path, aside)) {
            plat::log(QStringLiteral("Unreadable Config file kept as ") + QFileInfo(aside).fileName());
            return true;
        }
        break;
    }
    plat::log(QStringLiteral("Could not move the unreadable Config file aside, not overwriting it"));
    return false;
}

// Replaces the file whole or not at all; a failed write keeps the change in memory only.
bool ConfigManager::write()
{
    if (keepOldFile_) {
        if (!moveBadFileAside())
            return false;
        // Cleared once the old file is out of the way; otherwise the next write would move aside
        // the good file this one produces.
        keepOldFile_ = false;
    }

    const QByteArray text = QJsonDocument(settings_).toJson(QJsonDocument::Compact);
    QSaveFile f(filePath());
    if (!f.open(QIODevice::WriteOnly)) {
        plat::log(QStringLiteral("Could not open Config for update"));
        return false;
    }
    if (f.write(text) != text.size() || (beforeCommit_ && !beforeCommit_())) {
        f.cancelWriting(); // the temporary file goes with f; the old file stays
        plat::log(QStringLiteral("Could not write Config update: ") + f.errorString());
        return false;
    }
    if (!f.commit()) {
        plat::log(QStringLiteral("Could not write Config update: ") + f.errorString());
        return false;
    }
    return true;
}
