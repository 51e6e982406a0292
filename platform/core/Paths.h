#pragma once
// The documents and caches folders. Tests (and --data-dir) give a root of their own,
// so nothing touches the user's real files.
#include <QString>

namespace plat {

class Paths {
public:
    // An empty root means the platform's standard folders.
    explicit Paths(QString root = {});
    QString documentsDir() const;
    QString cachesDir() const;
    // Where captures kept "on the device" go on a desktop.
    QString picturesDir() const;
    QString documentsFile(const QString& name) const;
    QString cachesFile(const QString& name) const;

private:
    QString root_;
};

} // namespace plat
