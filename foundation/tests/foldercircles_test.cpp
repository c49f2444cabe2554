// Folders of one library must not include from each other both ways, directly or through others:
// a circle lets every change in one folder reach all the others. Circles that stand today are listed
// and may only shrink; any other circle fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace foldercircles_test {

namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// Circles not yet taken apart. A circle found must lie inside one of these.
const std::vector<std::set<std::string>> kKnownCircles = {
    {"studio/devices", "studio/ports"},
};

bool skipped(const fs::path& relative)
{
    static const std::set<std::string> outside = {"build",     "bench", "scripts",
                                                  "resources", "cmake", "plugins"};
    const std::string first = relative.begin()->string();
    if (first.starts_with(".") || outside.count(first))
        return true;
    return std::any_of(relative.begin(), relative.end(),
                       [](const fs::path& part) { return part == "tests"; });
}

// Folder to the folders of the same top-level folder whose headers it includes.
Graph includeGraph(const fs::path& root)
{
    static const std::regex include(R"re(^\s*#\s*include\s+"(([^"/]+)(/[^"]+)?)/[^/"]+")re");
    Graph graph;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (it->is_directory() && skipped(relative)) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (!it->is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        const std::string folder = relative.parent_path().generic_string();
        const std::string top = relative.begin()->string();
        auto& targets = graph[folder];
        std::ifstream file(it->path());
        std::string line;
        std::smatch match;
        while (std::getline(file, line)) {
            if (std::regex_search(line, match, include) && match[2] == top && match[1] != folder)
                targets.insert(match[1]);
        }
    }
    return graph;
}

// The groups of two or more folders that reach each other (Tarjan's strongly connected components).
std::vector<std::set<std::string>> circles(const Graph& graph)
{
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::set<std::string>> found;
    int next = 0;
    auto visit = [&](auto& self, const std::string& v) -> void {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        const auto edges = graph.find(v);
        if (edges != graph.end()) {
            for (const std::string& w : edges->second) {
                if (!graph.count(w))
                    continue;
                if (!index.count(w)) {
                    self(self, w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        }
        if (low[v] != index[v])
            return;
        std::set<std::string> group;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            group.insert(w);
        } while (w != v);
        if (group.size() > 1)
            found.push_back(group);
    };
    for (const auto& [folder, targets] : graph) {
        if (!index.count(folder))
            visit(visit, folder);
    }
    return found;
}

std::string describe(const std::set<std::string>& group)
{
    std::string text;
    for (const std::string& folder : group)
        text += (text.empty() ? "" : " ~ ") + folder;
    return text;
}

bool known(const std::set<std::string>& group)
{
    return std::any_of(kKnownCircles.begin(), kKnownCircles.end(), [&](const std::set<std::string>& allowed) {
        return std::includes(allowed.begin(), allowed.end(), group.begin(), group.end());
    });
}

} // namespace

TEST(FolderCircles, FindsACircleThroughAThirdFolder)
{
    const Graph graph = {{"a/x", {"a/y"}}, {"a/y", {"a/z"}}, {"a/z", {"a/x"}}, {"a/w", {"a/x"}}};
    const auto found = circles(graph);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(describe(found[0]), "a/x ~ a/y ~ a/z");
    EXPECT_TRUE(circles({{"a/x", {"a/y"}}, {"a/y", {}}}).empty());
}

TEST(FolderCircles, NoFolderOfALibraryIncludesBackBeyondTheKnownCircles)
{
    const Graph graph = includeGraph(WS_SOURCE_DIR);
    ASSERT_TRUE(graph.count("foundation/object")) << "the source tree was not read";
    for (const auto& group : circles(graph))
        EXPECT_TRUE(known(group)) << "a new folder circle: " << describe(group);
}

}  // namespace foldercircles_test
