/*
 * Reads a stationery catalogue, an INI with one section per category that lists File_1, File_2 and
 * so on and a Destination folder. Each category's files are downloaded into a folder under the
 * program folder, and finished categories are kept as a sorted, upper-cased list in downstat.dat.
 * downloadStationery reports progress for each file, checks each file name and destination, and
 * fetches through a StationeryFetcher whose two functions makeStationeryFetcher binds to the
 * upload library and the JPEG loader. After a failed category it asks whether to go on. Finished
 * categories are added to the caller's list, which writeDownloadedCategories stores.
 */
#include "upload/StationeryDownload.h"

#include "foundation/IniFile.h"
#include "foundation/Messages.h"
#include "foundation/QRoutine.h"
#include "foundation/TextListFile.h"
#include "imaging/IEFunctions.h"
#include "upload/Uploadiface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace palvo {

namespace {

const QString kDownloadedList = QStringLiteral("downstat.dat");

} // namespace

QList<StationeryCategory> readStationeryCatalogue(const QString& path) {
    QList<StationeryCategory> categories;
    IniFile ini;
    if (!ini.load(path))
        return categories;
    for (const QString& name : ini.sections()) {
        StationeryCategory category;
        category.name = name;
        category.destination = ini.value(name, QStringLiteral("Destination"));
        // Numbering stops at the first gap: File_1, File_2 and File_4 give two addresses, and
        // never more than kMaxCatalogueFiles.
        for (int i = 1; i <= kMaxCatalogueFiles; ++i) {
            const QString address = ini.value(name, QStringLiteral("File_%1").arg(i));
            if (address.isEmpty())
                break;
            category.addresses << address;
        }
        categories << category;
    }
    return categories;
}

QString catalogueAddress(const QString& address) {
    if (address.startsWith(QLatin1String("HTTP"), Qt::CaseInsensitive))
        return address;
    return QStringLiteral("http://") + address;
}

QString downloadFileName(const QString& address) {
    QString raw = address;
    // Backslashes count as separators, so "a\b\c.jpg" gives "c.jpg"; percent-decoding comes after
    // the last segment is taken, so an encoded slash becomes "/" and is turned away by the loop
    // below.
    raw.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name =
        QUrl::fromPercentEncoding(raw.mid(raw.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.toUtf8().size() > 200)
        return {};
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return {};
    }
    const QString suffix = QFileInfo(name).suffix().toLower();
    // Only the three JPEG suffixes, in any case.
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg") &&
        suffix != QLatin1String("jpe"))
        return {};
    return name;
}

QString categoryFolder(const QString& programFolder, const QString& destination) {
    QString sub = destination.trimmed();
    // An empty destination means the Stationery folder.
    if (sub.isEmpty())
        sub = QStringLiteral("Stationery");
    sub.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An absolute path or any ".." segment gives an empty result, which downloadStationery treats
    // as a failed category, so files land only under the program folder.
    if (QDir::isAbsolutePath(sub) || sub.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return {};
    QString folder = QDir::cleanPath(programFolder + QLatin1Char('/') + sub);
    // The trailing slash lets callers append a file name directly.
    return folder + QLatin1Char('/');
}

QString downloadCountText(int files) {
    // Each file counts as 64 KB: 10 files show 640 KB; 20 files make 1280 KB, over 1024, and show
    // as 1280/1024 = 1.25 formatted in MB.
    const qint64 kb = qint64(files) * 64;
    const QString size = kb <= 1024
                             ? QString::number(kb) + QStringLiteral(" KB")
                             : FormatNumber(double(kb) / 1024.0, 1, true) + QStringLiteral(" MB");
    return QStringLiteral("Download Count: %1 Files / %2").arg(files).arg(size);
}

QStringList readDownloadedCategories(const QString& dataFolder) {
    QStringList lines;
    if (!ReadTextList(dataFolder + kDownloadedList, &lines))
        return {};
    QStringList downloaded;
    for (const QString& line : lines)
        addDownloadedCategory(downloaded, line);
    return downloaded;
}

void writeDownloadedCategories(const QString& dataFolder, const QStringList& categories) {
    WriteTextList(dataFolder + kDownloadedList, categories);
}

void addDownloadedCategory(QStringList& downloaded, const QString& category) {
    const QString upper = category.trimmed().toUpper();
    if (upper.isEmpty())
        return;
    // lower_bound finds the sorted position; a name already there is not inserted twice.
    const auto at = std::lower_bound(downloaded.begin(), downloaded.end(), upper);
    if (at == downloaded.end() || *at != upper)
        downloaded.insert(at, upper);
}

bool isDownloadedCategory(const QStringList& downloaded, const QString& category) {
    // Normalized as stored names are, so " stationery " finds "STATIONERY".
    return std::binary_search(downloaded.begin(), downloaded.end(), category.trimmed().toUpper());
}

StationeryFetcher makeStationeryFetcher(Uploadiface& upload, TIEFunctions& functions,
                                        void* window) {
    StationeryFetcher fetcher;
    // upload and functions are captured by reference, so the fetcher must not outlive them.
    fetcher.fetch = [&upload, window](const QString& address, const QString& target) {
        return upload.DownloadInternetFile(window, address, target);
    };
    fetcher.isJpeg = [&functions](const QString& path) {
        QImage bitmap;
        int scale = 1;
        // Loads at 30 by 30 only to see whether the file decodes as a JPEG; the image is dropped.
        return functions.LoadJPEGBitmap(bitmap, path, 30, 30, scale, false);
    };
    return fetcher;
}

QString downloadStationery(const QList<StationeryCategory>& categories,
                           const QString& programFolder, QStringList& downloaded,
                           const StationeryFetcher& fetcher, ProgressObserver& progress) {
    int total = 0;
    // Counts every address, including those of categories that later fail, so the progress may not
    // reach its total.
    for (const StationeryCategory& category : categories)
        total += int(category.addresses.size());
    int done = 0;
    QString lastFolder;
    for (const StationeryCategory& category : categories) {
        bool failed = false;
        const QString folder = categoryFolder(programFolder, category.destination);
        // A failed folder skips the file loop and goes straight to the question.
        if (folder.isEmpty() || !QDir().mkpath(folder))
            failed = true;
        else
            lastFolder = folder;
        for (int i = 0; !failed && i < category.addresses.size(); ++i) {
            progress.progress(
                done, total,
                LoadStrFromRes(QStringLiteral("Downloading file #%1 for category, %s").arg(i + 1),
                               category.name),
                QStringLiteral("Downloading Stationery and Cards"), true);
            // Cancelling returns at once; downloaded holds only the categories finished before.
            if (progress.cancelRequested())
                return lastFolder;
            // Counted before the fetch, so progress shows files started rather than finished.
            ++done;
            const QString address = category.addresses[i];
            const QString name = downloadFileName(address);
            if (name.isEmpty()) {
                failed = true;
                // A bad name ends the category without fetching its remaining files.
                break;
            }
            const QString target = folder + name;
            if (!fetcher.fetch(catalogueAddress(address), target)) {
                failed = true;
            } else if (!fetcher.isJpeg(target)) {
                // A file that does not load as a JPEG is removed, not left in the folder.
                QFile::remove(target);
                failed = true;
            }
        }
        if (!failed) {
            addDownloadedCategory(downloaded, category.name);
            continue;
        }
        const int answer = qMessageDlg(
            LoadStrFromRes(QStringLiteral("An error was encountered downloading files for the "
                                          "category, %s.  Do you want to continue downloading?"),
                           category.name),
            MsgType::Error, mbOKCancel);
        // Cancel stops here, and the remaining categories are not tried.
        if (answer != mrOK)
            break;
    }
    // The last category folder created, even when that category then failed; empty when none was.
    return lastFolder;
}

} // namespace palvo
