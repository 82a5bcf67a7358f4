#pragma once

#include "foundation/Progress.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace palvo {

// More stationery and cards from the service: the catalogue "stationery.dat"
// in the program folder (one INI section per category), the categories
// already fetched in "downstat.dat" in the data folder, and the download run.

struct StationeryCategory {
    QString name;          // the section name, as the user sees it
    QString destination;   // subfolder of the program folder; empty: "Stationery"
    QStringList addresses; // File_1, File_2, ... up to the first missing or empty one
};

inline constexpr int kMaxCatalogueFiles = 1000;

// The categories of the catalogue in file order; none when it is missing.
[[nodiscard]] QList<StationeryCategory> readStationeryCatalogue(const QString& path);

// "http://" in front of an address that does not begin with "HTTP" (any case).
[[nodiscard]] QString catalogueAddress(const QString& address);

// The local file name of an address: the part after its last "/" or "\",
// percent-decoded once (so "%20" is a blank). Empty, meaning refused, when
// that is empty, ".", "..", holds a separator or a control character, is
// longer than 200 bytes or does not end in ".jpg", ".jpeg" or ".jpe".
[[nodiscard]] QString downloadFileName(const QString& address);

// The folder a category's files go to, ending in "/": the program folder's
// Destination subfolder, or its "Stationery" folder. Empty, meaning refused,
// for a Destination that is absolute or steps out with "..".
[[nodiscard]] QString categoryFolder(const QString& programFolder, const QString& destination);

// "Download Count: n Files / size", each file counted as 64 KB: whole KB up
// to 1024 KB, else MB with one decimal (16 files: 1024 KB, 17: 1.1 MB).
[[nodiscard]] QString downloadCountText(int files);

// "downstat.dat" of the data folder: the fetched categories, upper-cased,
// sorted, each once. A missing file reads as none; a failed write is ignored.
[[nodiscard]] QStringList readDownloadedCategories(const QString& dataFolder);
void writeDownloadedCategories(const QString& dataFolder, const QStringList& categories);
// Adds a category to the set, keeping its order and form.
void addDownloadedCategory(QStringList& downloaded, const QString& category);
[[nodiscard]] bool isDownloadedCategory(const QStringList& downloaded, const QString& category);

// What a download run needs from outside: the fetch of one address to a
// local path (true when the whole file arrived) and the check that a fetched
// file is a readable JPEG.
struct StationeryFetcher {
    std::function<bool(const QString& address, const QString& targetPath)> fetch;
    std::function<bool(const QString& path)> isJpeg;
};

class TIEFunctions;
class Uploadiface;
// The program's fetcher: DownloadInternetFile of the upload library (window:
// the caller's window) and a load as a JPEG with both hints 30.
[[nodiscard]] StationeryFetcher makeStationeryFetcher(Uploadiface& upload, TIEFunctions& functions,
                                                      void* window);

// Downloads the categories in order into their folders with progress and
// Cancel; a file that is not a JPEG is deleted. A category all of whose
// files arrived joins `downloaded`; a failed one asks whether to go on.
// Returns the last target folder ("" when none was reached).
QString downloadStationery(const QList<StationeryCategory>& categories,
                           const QString& programFolder, QStringList& downloaded,
                           const StationeryFetcher& fetcher, ProgressObserver& progress);

} // namespace palvo
