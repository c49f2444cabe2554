// Preparing the resources of the shipped skin (every picture, collection, cursor and bitmap font
// made ahead of use) against decoding the same PNG files alone (the anchor) in the same run. Target:
// at most 250 ms. The built skin is the one a build-tree run finds: app/resources/Skins/skin beside
// the benchmark's folder.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/image/udibitmap.h"
#include "files/path/fnpath.h"
#include "files/system/fvfilesystem.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/uiresourcefiles.h"
#include "ui/skin/uiskinloader.h"

namespace skinprepare_bench {

using Orvantide::IPtr;

std::string builtSkinFolder()
{
    const std::string build = platform::parentFolder(platform::programFolder());
    return platform::joinPath(build, "app/resources/Skins/skin");
}

// Every PNG below the folder, as paths relative to it.
void collectPngs(const std::string& root, const std::string& relative, std::vector<std::string>& out)
{
    std::vector<std::string> names;
    if (!platform::listFolder(relative.empty() ? root : platform::joinPath(root, relative), names))
        return;
    for (const std::string& name : names) {
        const std::string path = relative.empty() ? name : relative + "/" + name;
        if (platform::folderExists(platform::joinPath(root, path)))
            collectPngs(root, path, out);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            out.push_back(path);
    }
}

IPtr<FFileSystem> skinFileSystem()
{
    registerBitmapFileHandler();
    return IPtr<FFileSystem>::adopt(new FVFileSystem(FNPath(builtSkinFolder().c_str(), FPath::kFolder), true));
}

void BM_SkinPrepare_decodePngs(benchmark::State& state)
{
    IPtr<FFileSystem> fileSystem = skinFileSystem();
    const UISkinFiles files(fileSystem.get(), "skin.xml");
    std::vector<std::string> pngs;
    collectPngs(builtSkinFolder(), "", pngs);
    if (pngs.empty()) {
        state.SkipWithError("the built skin has no pictures (build ws_shipped_skin)");
        return;
    }
    for (auto _ : state)
        for (const std::string& png : pngs)
            benchmark::DoNotOptimize(files.openPicture(png));
    state.counters["pictures"] = double(pngs.size());
}

void BM_SkinPrepare_prepareResources(benchmark::State& state)
{
    IPtr<FFileSystem> fileSystem = skinFileSystem();
    UIWizard& wizard = UIWizard::getInstance();
    UISkinLoader::install();
    for (auto _ : state) {
        state.PauseTiming();
        IPtr<UIDescription> document = UISkinLoader::readDescription(wizard, fileSystem.get(), "skin.xml", 0);
        state.ResumeTiming();
        if (!document) {
            state.SkipWithError(("the built skin does not read: " + wizard.getErrorText()).c_str());
            return;
        }
        document->prepareResources();
        state.PauseTiming();
        document = {};
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SkinPrepare_decodePngs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinPrepare_prepareResources)->Unit(benchmark::kMillisecond);

} // namespace skinprepare_bench
