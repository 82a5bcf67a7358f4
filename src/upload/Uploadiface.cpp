/*
 * Wraps the upload library, which is loaded at run time with dlopen on the first call that needs
 * it. Four entry points must resolve for a load to count. UploadImagesToServerEx and
 * SignInToServer may be missing. Every public method calls load first, passes its texts as UTF-8
 * and returns kNotLoaded or false when loading fails. A failed load shows its message again on
 * every later attempt.
 */
#include "upload/Uploadiface.h"

#include "foundation/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <vector>

namespace palvo {

namespace {

// NULL-terminated arrays of UTF-8 texts that live as long as this object.
class CStrings {
public:
    // bytes_ is filled completely before any pointer is taken, so no later push_back can move the
    // buffers. An empty list yields only the terminating null.
    explicit CStrings(const QStringList& texts) {
        for (const QString& t : texts)
            bytes_.push_back(t.toUtf8());
        for (const QByteArray& b : bytes_)
            pointers_.push_back(b.constData());
        pointers_.push_back(nullptr);
    }
    const char* const* data() const { return pointers_.data(); }

private:
    std::vector<QByteArray> bytes_;
    std::vector<const char*> pointers_;
};

// Any code not listed here, including unknown ones, counts as NotSent.
UploadFileOutcome outcomeOf(std::int32_t code) {
    switch (code) {
    case QUPLOAD_FILE_STORED:
        return UploadFileOutcome::Stored;
    case QUPLOAD_FILE_ALREADY_HAD:
        return UploadFileOutcome::AlreadyHad;
    case QUPLOAD_FILE_REFUSED:
        return UploadFileOutcome::Refused;
    default:
        return UploadFileOutcome::NotSent;
    }
}

} // namespace

// An empty path means the library sits next to the executable.
Uploadiface::Uploadiface(QString libraryPath) : path_(std::move(libraryPath)) {
    if (path_.isEmpty())
        path_ = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                QLatin1String(QUPLOAD_LIBRARY_NAME);
}

Uploadiface::~Uploadiface() {
    release();
}

// Every pointer is cleared so that nothing from a closed library can be called. A later load
// starts from scratch.
void Uploadiface::release() {
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
    checkForUpdate_ = nullptr;
    promptForProxySettings_ = nullptr;
    uploadImagesToServer_ = nullptr;
    uploadImagesToServerEx_ = nullptr;
    signInToServer_ = nullptr;
    downloadInternetFile_ = nullptr;
}

// RTLD_NOW resolves all of the library's symbols at open time, so a missing dependency fails here
// rather than during a call.
bool Uploadiface::load() {
    if (handle_)
        return true;
    void* handle = dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        checkForUpdate_ =
            reinterpret_cast<QUploadCheckForUpdateFn>(dlsym(handle, "CheckForUpdate"));
        promptForProxySettings_ = reinterpret_cast<QUploadPromptForProxySettingsFn>(
            dlsym(handle, "PromptForProxySettings"));
        uploadImagesToServer_ =
            reinterpret_cast<QUploadUploadImagesToServerFn>(dlsym(handle, "UploadImagesToServer"));
        downloadInternetFile_ =
            reinterpret_cast<QUploadDownloadInternetFileFn>(dlsym(handle, "DownloadInternetFile"));
        uploadImagesToServerEx_ = reinterpret_cast<QUploadUploadImagesToServerExFn>(
            dlsym(handle, "UploadImagesToServerEx"));
        signInToServer_ =
            reinterpret_cast<QUploadSignInToServerFn>(dlsym(handle, "SignInToServer"));
        if (checkForUpdate_ && promptForProxySettings_ && uploadImagesToServer_ &&
            downloadInternetFile_) {
            handle_ = handle;
            return true;
        }
        // handle_ is still null at this point, so release below does not close the candidate a
        // second time.
        dlclose(handle);
    }
    release(); // forgets what was resolved
    qMessageDlg(LoadStrFromRes(QStringLiteral("An error was encountered loading the DLL, %s."),
                               QLatin1String(QUPLOAD_LIBRARY_NAME)),
                MsgType::Information, mbOK);
    return false;
}

std::int16_t Uploadiface::CheckForUpdate(void* window, const QString& programName,
                                         const QString& version, bool interactive) {
    if (!load())
        return kNotLoaded;
    return checkForUpdate_(window, programName.toUtf8().constData(), version.toUtf8().constData(),
                           interactive ? 1 : 0);
}

void Uploadiface::PromptForProxySettings(void* window) {
    if (!load())
        return;
    promptForProxySettings_(window);
}

// Outcomes are filled with NotSent before loading, so a load failure returns kNotLoaded with one
// NotSent per file.
std::int16_t Uploadiface::UploadImagesToServer(void* window, const QString& programName,
                                               const QString& version, const QString& operation,
                                               const QString& title, const QStringList& files,
                                               int reserved1, int reserved2,
                                               const QStringList& widths,
                                               const QStringList& heights,
                                               std::vector<UploadFileOutcome>* outcomes) {
    if (outcomes)
        outcomes->assign(files.size(), UploadFileOutcome::NotSent);
    if (!load())
        return kNotLoaded;
    const CStrings cFiles(files), cWidths(widths), cHeights(heights);
    const QByteArray program = programName.toUtf8(), fileVersion = version.toUtf8(),
                     op = operation.toUtf8(), caption = title.toUtf8();
    // The older entry point reports no per-file result. A positive return marks every file Stored.
    if (!uploadImagesToServerEx_) {
        const std::int16_t result =
            uploadImagesToServer_(window, program.constData(), fileVersion.constData(),
                                  op.constData(), caption.constData(), cFiles.data(), reserved1,
                                  reserved2, cWidths.data(), cHeights.data());
        if (outcomes && result > 0)
            outcomes->assign(files.size(), UploadFileOutcome::Stored);
        return result;
    }
    // codes has one slot per file, the same size as outcomes, so the copy below stays in range.
    std::vector<std::int32_t> codes(files.size(), QUPLOAD_FILE_NOT_SENT);
    const std::int16_t result = uploadImagesToServerEx_(
        window, program.constData(), fileVersion.constData(), op.constData(), caption.constData(),
        cFiles.data(), reserved1, reserved2, cWidths.data(), cHeights.data(), codes.data());
    if (outcomes) {
        for (std::size_t i = 0; i < codes.size(); ++i)
            (*outcomes)[i] = outcomeOf(codes[i]);
    }
    return result;
}

bool Uploadiface::DownloadInternetFile(void* window, const QString& address,
                                       const QString& targetPath) {
    if (!load())
        return false;
    return downloadInternetFile_(window, address.toUtf8().constData(),
                                 targetPath.toUtf8().constData()) != 0;
}

// SignInToServer is optional, so a loaded library without it also returns kNotLoaded.
std::int16_t Uploadiface::SignInToServer(const QByteArray& user, const QByteArray& password) {
    if (!load() || !signInToServer_)
        return kNotLoaded;
    return signInToServer_(user.constData(), password.constData());
}

} // namespace palvo
