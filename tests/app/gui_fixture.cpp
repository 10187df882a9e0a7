#include "gui_fixture.h"

namespace orv::test {

ProgramFixture::ProgramFixture() {
  StartEnvironment env;
  env.workingDir = workDir.path();
  env.appData = appData.path().string();
  env.appDataSet = true;
  program = std::make_unique<Program>(Services{boxes, dialogs, shell, clock}, env,
                                      workDir.path() / "vna-orv");
}

}  // namespace orv::test
