#pragma once
// Qt implementations of the native services of platform/core/Services.h (desktop forms;
// the fakes for tests are in platform/core/Fakes.h).
#include "platform/core/Services.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QGraphicsView;
class QWidget;

namespace plat {

class Paths;
class Stage;

// A window-modal QMessageBox opened with open(), never exec(): the event loop (and so
// the UDP poll) goes on while it is up. Buttons are laid out in the order given.
class MessageBoxAlerts final : public Alerts {
public:
    explicit MessageBoxAlerts(QWidget* parent = nullptr) : parent_(parent) {}
    void show(const QString& title, const QString& text, const QStringList& buttons,
              std::function<void(int)> done = {}) override;

private:
    QPointer<QWidget> parent_;
};

// QDesktopServices, for http and https addresses only.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QString& url) override;
};

// QDesktopServices on an existing file inside one of the given folders (the app's own).
class DesktopFileOpener final : public FileOpener {
public:
    explicit DesktopFileOpener(QStringList allowedDirs) : allowed_(std::move(allowedDirs)) {}
    bool openFile(const QString& path) override;
    // Whether path names an existing file inside one of dirs (after resolving links and "..").
    static bool isInside(const QString& path, const QStringList& dirs);

private:
    QStringList allowed_;
};

// The application clipboard; the copy counts as done when the text reads back the same.
class QtClipboard final : public Clipboard {
public:
    bool setText(const QString& text) override;
};

class ScreenSaverInhibitor;

// The display kept awake while telemetry flows: on Linux the session bus's screen saver is
// inhibited, on Windows the thread's execution state asks for the display; elsewhere the
// state is only noted in the log.
class DesktopDeviceIdle final : public DeviceIdle {
public:
    DesktopDeviceIdle();
    ~DesktopDeviceIdle() override;
    void setIdleTimerEnabled(bool enabled) override;

private:
    int state_ = -1;
    std::unique_ptr<ScreenSaverInhibitor> inhibitor_; // Linux, made at the first block
};

// The stage's window: full screen or normal (the stage frame is recomputed at once), the
// cursor over the stage, and quitting the event loop.
class StageWindow final : public AppWindow {
public:
    explicit StageWindow(Stage& stage) : stage_(stage) {}
    void setFullScreen(bool fullScreen) override;
    bool isFullScreen() const override;
    void setCursorVisible(bool visible) override;
    void quit() override;

private:
    Stage& stage_;
};

// Desktops have no mail dialog with attachments: the attachment is copied into the
// caches folder (named in the log) and the system's mail handler opens a mailto: link
// with the recipients, the subject and the body as plain text; the user attaches the file.
class DesktopMailer final : public Mailer {
public:
    explicit DesktopMailer(const Paths& paths, std::function<bool(const QString&)> openMailto = {});
    bool compose(const MailRequest& mail) override;
    // The mailto: address for a request (the body as plain text).
    static QString mailtoUrl(const MailRequest& mail);
    // Markup taken out, line breaks kept, a link written as its text and its address.
    static QString htmlToPlainText(const QString& html);

private:
    const Paths& paths_;
    std::function<bool(const QString&)> open_;
};

// No store on a desktop: logs and reports that nothing opened.
class DesktopStoreRating final : public StoreRating {
public:
    bool showRating(const RatingRequest& request) override;
};

// Renders the stage view (letterbox margins included) at its pixel resolution, the
// background transparent black.
class StageCapture final : public ScreenCapture {
public:
    StageCapture(QGraphicsView* view, QString picturesDir);
    bool saveTo(const QString& path) override;
    QString saveToPictures(const QString& baseName) override;

private:
    QPointer<QGraphicsView> view_;
    QString picturesDir_;
};

} // namespace plat
