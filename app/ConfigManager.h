#pragma once
// The one settings store: every setting and the player's personal bests, kept in one
// JSON object and rewritten whole to "kestrova.json" in the documents folder on every change.
#include "platform/core/Paths.h"
#include "platform/core/Services.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

// The best lap of one car on one track: lap time and three sector times, in seconds.
struct PersonalBestRecord {
    double laptime = 0, s1 = 0, s2 = 0, s3 = 0;
    bool operator==(const PersonalBestRecord&) const = default;
};

class ConfigManager final : public plat::Settings {
public:
    static constexpr const char* FILE_NAME = "kestrova.json";
    static constexpr const char* LAPTIMES = "laptimes";

    // No file access until load().
    explicit ConfigManager(plat::Paths paths);

    // Reads the file once, at start-up; first removes what an interrupted write left.
    void load();

    bool getToggle(const QString& key) const override;
    void setToggle(const QString& key, bool value) override;
    // A stored null counts as absent; storing null or undefined removes the key.
    QJsonValue getValue(const QString& key, const QJsonValue& def) const override;
    void setValue(const QString& key, const QJsonValue& value) override;

    // A missing argument is nullopt; a time that is NaN or infinite counts as missing.
    bool setPB(const std::optional<QString>& track, const std::optional<QString>& car,
               std::optional<double> laptime, std::optional<double> s1, std::optional<double> s2,
               std::optional<double> s3);
    // All zeros when there is no record.
    PersonalBestRecord getPB(const std::optional<QString>& track, const std::optional<QString>& car) const;
    // Track key to car name to record; nullopt when `laptimes` was never set.
    std::optional<QJsonObject> getAllPBs() const;
    void resetAllPBs();

    QString filePath() const;

    // Called after the text is written and before it replaces the file; false abandons the
    // write as a crash at that moment would. Only tests set it.
    void setBeforeCommitHook(std::function<bool()> hook) { beforeCommit_ = std::move(hook); }

private:
    bool write();
    bool moveBadFileAside();
    void removeStaleTemporaryFiles();

    plat::Paths paths_;
    QJsonObject settings_;
    // The file on disk holds something we could not read: keep it before replacing it.
    bool keepOldFile_ = false;
    std::function<bool()> beforeCommit_;
};
