#pragma once

#include "QUploadApi.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace palvo {

// What became of one file handed to UploadImagesToServer.
enum class UploadFileOutcome {
    NotSent,    // not sent: cancelled or failed before it, or unreadable
    Stored,     // the service stored it
    AlreadyHad, // the service had the same picture already
    Refused,    // the service refused it
};

// The run-time binding of the upload library. The first call of any
// operation loads the library and resolves its four entry points; a library
// that can't be loaded, or lacks one of them, is reported with "An error
// was encountered loading the DLL, libQUpload.so." and the call returns
// 0xFFF7 (−9) or false. Every later call tries again. The library stays
// loaded until release() or destruction. UploadImagesToServerEx is used when
// the library has it; an older library's plain call stands in for it.
// SignInToServer, too, is optional.
class Uploadiface {
public:
    // libraryPath: the library file; by default the program folder's libQUpload.so.
    explicit Uploadiface(QString libraryPath = QString());
    ~Uploadiface();
    Uploadiface(const Uploadiface&) = delete;
    Uploadiface& operator=(const Uploadiface&) = delete;

    static constexpr std::int16_t kNotLoaded = static_cast<std::int16_t>(0xFFF7);

    std::int16_t CheckForUpdate(void* window, const QString& programName, const QString& version,
                                bool interactive);
    void PromptForProxySettings(void* window);
    // outcomes, when given, receives one outcome per file. From a library
    // without per-file outcomes: every file Stored when the result is > 0
    // (every file went through), else every file NotSent.
    std::int16_t UploadImagesToServer(void* window, const QString& programName,
                                      const QString& version, const QString& operation,
                                      const QString& title, const QStringList& files, int reserved1,
                                      int reserved2, const QStringList& widths,
                                      const QStringList& heights,
                                      std::vector<UploadFileOutcome>* outcomes = nullptr);
    bool DownloadInternetFile(void* window, const QString& address, const QString& targetPath);
    // Signs in without a window and stores the token (1), else a
    // QUPLOAD_ERR_* code; kNotLoaded also when the library has no such call.
    std::int16_t SignInToServer(const QByteArray& user, const QByteArray& password);

    [[nodiscard]] bool isLoaded() const { return handle_ != nullptr; }
    void release();

private:
    bool load();

    QString path_;
    void* handle_ = nullptr;
    QUploadCheckForUpdateFn checkForUpdate_ = nullptr;
    QUploadPromptForProxySettingsFn promptForProxySettings_ = nullptr;
    QUploadUploadImagesToServerFn uploadImagesToServer_ = nullptr;
    QUploadUploadImagesToServerExFn uploadImagesToServerEx_ = nullptr; // optional
    QUploadSignInToServerFn signInToServer_ = nullptr;                 // optional
    QUploadDownloadInternetFileFn downloadInternetFile_ = nullptr;
};

} // namespace palvo
