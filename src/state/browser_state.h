#pragma once
// What the folder browser works on: the listed folder, its order, the search
// and encrypted-files filters, the joined view and the bookmarks.
//
// Paths are absolute and use "/"; a folder path always ends in "/". They are
// file-system names decoded losslessly (platform/native_path.h): turn them back
// into bytes with encodePath, never with toUtf8.

#include <QString>
#include <QStringList>

#include <vector>

namespace telvarin {

// One icon-cache entry: key ("FOLDER", ".JPG", "SETUP.EXE"...) to image-list index.
struct IconKey {
    QString key;
    int index = -1;
};

struct BrowserState {
    QString currentFolder;            // listed folder, ends in "/"; empty before the first listing
    std::vector<IconKey> iconKeys;    // icon cache
    bool showEncrypted = true;        // files whose extension ends in "_" are listed
    bool encryptedFilterToggled = false;  // one-shot: the next re-listing leaves a hidden encrypted entry
    QStringList ignoredExtensions;    // dot included, as stored; compared ignoring case (settings)
    QString joinFolder1;              // joined folder and its host, each ending in "/" (settings)
    QString joinFolder2;
    bool joinedView = false;          // joinFolder2 was listed and navigation has not left it
    long double nameDeviation = 0;    // scatter of the listed folder's file names
    bool alphabeticalByDeviation = false;
    bool smartOrder = false;          // settings
    bool dateOrder = false;           // files by the date the photo was taken, over smartOrder (settings)
    bool thumbnailView = false;       // lvArchivos drawn as a grid of thumbnails ("Miniaturas", settings)
    bool continueNextFolder = true;   // the walk goes on into the next folder (settings)
    int slideSeconds = 4;             // how long the slideshow shows a picture, seconds (settings)
    bool climbingFolders = false;     // navigation is climbing to a parent folder
    bool searchActive = false;        // the search box is shown
    QString lastFilterText;           // search text of the current filtering
    QString bookMarksList;            // one path per line, newest first (settings)
    bool selectionLocked = false;     // a bulk operation runs: selecting an entry does not open it
};

} // namespace telvarin
