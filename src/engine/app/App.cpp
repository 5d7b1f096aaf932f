/*
 * Takes a program from its arguments to a driver's exit code. The options decide the log echo, the
 * data folder and the driver, and the asset root is set before the driver starts. Requests for
 * help or the version return before a data folder is looked for, so they work without one.
 */
#include "engine/app/App.h"

#include "engine/app/AssetSearch.h"
#include "engine/app/Options.h"
#include "engine/core/AssetRoot.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"

#include <csignal>
#include <cstdio>

namespace engine::app {

int runProgram(const std::vector<std::string>& args, const ProductIdentity& product, const std::string& defaultScene,
               const Drivers& drivers, const ProgramHooks& hooks) {
    const std::string usage = usageText(product) + hooks.usage;
    const auto fail = [&product](const std::string& message) { return failRun(product, message); };
    // A closed pipe is told by EPIPE where it is written to, not by a signal
    // that would end the program before it could finish its run.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        // The hook sees the arguments first, and parseOptions gets only what it returns.
        const Options options = parseOptions(hooks.takeArgs ? hooks.takeArgs(args) : args);
        if (options.help) {
            std::fputs(usage.c_str(), stdout);
            return 0;
        }
        if (options.version) {
            std::printf("%s\n", product.nameAndVersion().c_str());
            return 0;
        }
        log::setEcho(options.log ? log::Echo::Everything : log::Echo::Warnings);
        std::string whyNot;
        const auto assets = AssetSearch::forThisProgram(options.assets, defaultScene, product).locate(whyNot);
        if (!assets) return fail(whyNot);
        setAssetRoot(assets->root);
        log::info("assets: " + assets->root.string() + " (" + assets->origin + ")");
        const Driver driver = options.headless ? drivers.headless : drivers.windowed;
        if (!driver)
            return fail(std::string("this build cannot run ") + (options.headless ? "headless" : "in a window"));
        // The setup is a temporary that lives until the driver returns, so it must not be referred
        // to after that. An absolute defaultScene replaces the root in this join.
        return driver(RunSetup{options, product, (assets->root / defaultScene).string(), hooks});
    } catch (const UsageError& e) {
        return fail(std::string(e.what()) + "\n" + usage);
    } catch (const ScriptError& e) {
        return fail(e.what());
    } catch (const DataError& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        // Handlers are tried from the top, so this general one has to stay below those for more
        // specific errors.
        std::fprintf(stderr, "%s: unexpected failure: %s\n", product.name.c_str(), safeForMessage(e.what()).c_str());
        return 1;
    }
}

}  // namespace engine::app
