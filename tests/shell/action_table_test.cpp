// The App's action table against the command table's marks: each command is either a
// setting or has an action, and the two files that say so must agree.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/startup.h"
#include "ui/commands.h"

namespace {

// A command added with the mark "action" but no action registered would step its state
// and do nothing; an action registered for a setting would run where other code expects
// only the state to change. Either fails here with the command's label.
TEST(ActionTable, GivesAnActionToExactlyTheCommandsMarkedSo)
{
    HeadlessPlatform platform;
    platform.echoMessages = false;
    const std::unique_ptr<App> app = Startup(platform, {});
    for (int command = 1; command <= kCommandCount; ++command) {
        SCOPED_TRACE(testing::Message() << command << " " << GetCommandText(command).label);
        EXPECT_EQ(app->actions.actions[command] != nullptr, CommandHasAction(command));
    }
}

}  // namespace
