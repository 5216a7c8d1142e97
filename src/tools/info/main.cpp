// telvarin-info: describes and decodes picture files with the viewer's own
// readers, so that any input (a bug report, a fuzz find) can be reproduced from
// the shell. main() only dispatches to the subcommands.
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv)
{
    using namespace telvarin::info;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    if (args[0] == "--help" || args[0] == "-h") return Usage(true);
    const std::string& first = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (first == "--ppm") return RunPpm(rest);
    if (first == "--exif") return RunExif(rest);
    if (first == "--frames") return RunFrames(rest);
    if (first == "--") return RunDescribe(rest);
    if (first.size() > 1 && first[0] == '-' && first[1] == '-') return Usage();
    return RunDescribe(args);
}
