// Runs one file command in a process of its own, so that the crash test can
// kill it at any moment:
//   files_crash_helper renumber <folder/> <first>   every visible file, in name order
//   files_crash_helper move <from> <to>
// Writes "go" on standard output just before the command starts; exits 0
// when it succeeded, 1 when it refused or failed.

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QStringList>

#include "files/file_transfer.h"
#include "files/renumber.h"
#include "platform/native_path.h"

using namespace telvarin;

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string command = argv[1];
    const QString a = platform::decodePath(argv[2]);
    const QString b = platform::decodePath(argv[3]);
    if (command == "renumber") {
        std::vector<std::string> names;
        DIR* dir = ::opendir(argv[2]);
        if (!dir) return 2;
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.' && e->d_type == DT_REG) names.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        QStringList listed;
        for (const std::string& n : names) listed << platform::decodePath(QByteArrayView(n.data(), qsizetype(n.size())));
        std::fputs("go\n", stdout);
        std::fflush(stdout);
        return files::RenumberFiles(a, listed, std::atoll(argv[3])).error == 0 ? 0 : 1;
    }
    if (command == "move") {
        std::fputs("go\n", stdout);
        std::fflush(stdout);
        return files::MoveNoReplace(a, b, files::MarkedSource::Refuse) == 0 ? 0 : 1;
    }
    return 2;
}
