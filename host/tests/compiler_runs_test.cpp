// The compiler commands with a fake compiler: a shell script that records its working folder and
// arguments, writes the program named after the output option (a script that leaves a mark when it
// runs) and exits with the code it is told.
#include "host/commands/compiler_runs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "host/commands/commands.h"
#include "host/commands/compiler_locator.h"
#include "host/tests/fake_ui.h"
#include "common/native_reply.h"
#include "common/script.h"
#include "host/tests/temp_home.h"
#include "common/url.h"
#include "runtime/fs.h"
#include "runtime/time.h"

namespace fs = std::filesystem;

namespace {

// The script logs to calls.txt one folder above its own, so a fake at pb home/Compilers/pbcompiler
// records in pb home/calls.txt. The pwd line truncates that log, so it holds the last run alone.
// Two files beside the log steer it: exit_code sets the exit code, 0 when absent, and
// write_nothing suppresses the program even on exit 0. The program is built as .new and renamed,
// so it never stands half written under its final name.
constexpr const char* kFakeCompiler = R"(#!/bin/sh
here=$(dirname "$0")
log="$here/../calls.txt"
pwd > "$log"
for a in "$@"; do printf '[%s]\n' "$a" >> "$log"; done
echo "compiling $1"
code=$(cat "$here/../exit_code" 2>/dev/null || echo 0)
out=""; prev=""
for a in "$@"; do [ "$prev" = "/EXE" ] && out="$a"; prev="$a"; done
if [ "$code" = 0 ] && [ ! -e "$here/../write_nothing" ]; then
  printf '#!/bin/sh\ntouch "%s.ran"\n' "$out" > "$out.new" && chmod 755 "$out.new" && mv "$out.new" "$out"
else
  echo "error: line 3: syntax" >&2
fi
exit $code
)";

TEST(CompileRequest, FieldsFlagsAndProgramPaths) {
  const struct {
    const char* value;
    CompileRequest want;
  } requests[] = {
      {"Compilers/pbcompiler|Demo|/THREAD /XP", {"Compilers/pbcompiler", "Demo", "/THREAD /XP"}},
      {"/opt/pb/pbcompiler|Demo|", {"/opt/pb/pbcompiler", "Demo", ""}},
      {"c|b", {"c", "b", ""}},
      {"c", {"c", "", ""}},
      {"c|b|/CONSTANT A=1|2", {"c", "b", "/CONSTANT A=1|2"}},
      // A field's own "|" and "%" come percent-encoded; other escapes stay as they are.
      {"/opt/pb%7Cx/pbcompiler|A%7CB 100%25|/CONSTANT P=5%25", {"/opt/pb|x/pbcompiler", "A|B 100%", "/CONSTANT P=5%"}},
      {"c%7c|b%257C|%41%", {"c|", "b%7C", "%41%"}},
  };
  // Two bars split the value and the rest is flags, so "c|b|/CONSTANT A=1|2" keeps its last bar.
  // Decoding is a single pass after the split: "b%257C" gives "b%7C" and is not decoded again to
  // "b|".
  for (const auto& r : requests) {
    const CompileRequest got = ParseCompileRequest(r.value);
    EXPECT_EQ(got.compiler, r.want.compiler) << r.value;
    EXPECT_EQ(got.base, r.want.base) << r.value;
    EXPECT_EQ(got.flags, r.want.flags) << r.value;
  }

  // Blanks separate arguments unless they stand inside double quotes. Within quotes a backslash
  // escapes a quote or another backslash, and an empty quoted value yields no argument, so
  // /SUBSYSTEM "" /XP gives two arguments, not three.
  const struct {
    const char* flags;
    std::vector<std::string> want;
  } flags[] = {
      {"", {}},
      {"   ", {}},
      {"/THREAD /OPTIMIZER /XP /DPIAWARE", {"/THREAD", "/OPTIMIZER", "/XP", "/DPIAWARE"}},
      {" /THREAD   /XP ", {"/THREAD", "/XP"}},
      {R"(/THREAD /ICON "/home/a b/app.ico" /SUBSYSTEM "gtk2")",
       {"/THREAD", "/ICON", "/home/a b/app.ico", "/SUBSYSTEM", "gtk2"}},
      {R"(/SUBSYSTEM "" /XP)", {"/SUBSYSTEM", "/XP"}},
      {"/CONSTANT PB_Editor_BuildCount=1", {"/CONSTANT", "PB_Editor_BuildCount=1"}},
      // A value the page quoted: one argument, its own quotes and backslashes kept.
      {R"(/CONSTANT "Title=\"Hi there\" /EXE x" /XP)", {"/CONSTANT", R"(Title="Hi there" /EXE x)", "/XP"}},
      {R"(/ICON "C:\\icons\\a b.ico")", {"/ICON", R"(C:\icons\a b.ico)"}},
      {R"(/CONSTANT "A=\"" /XP)", {"/CONSTANT", "A=\"", "/XP"}},
  };
  for (const auto& f : flags) EXPECT_EQ(SplitCompilerFlags(f.flags), f.want) << f.flags;

  EXPECT_EQ(ResolveCompilerProgram("Compilers/pbcompiler", "/home/u/pb/"), "/home/u/pb/Compilers/pbcompiler");
  // With no home given the default one is used, and the backslash in the request becomes a slash.
  EXPECT_EQ(ResolveCompilerProgram("Compilers\\pbcompiler", ""),
            std::string(kDefaultCompilerHome) + "Compilers/pbcompiler");
  EXPECT_EQ(ResolveCompilerProgram("/usr/bin/pbcompiler", "/home/u/pb/"), "/usr/bin/pbcompiler");
  // The source comes first and /EXE with the output path last; empty flags put nothing between
  // them.
  EXPECT_EQ(CompilerArguments("/p/Demo/", "Demo", ""),
            (std::vector<std::string>{"/p/Demo/Demo.pb", "/EXE", "/p/Demo/Demo"}));
  EXPECT_EQ(PathRelativeToHome("/opt/pb/Compilers/pbcompiler", "/opt/pb/"), "Compilers/pbcompiler");
  // The home matches as a whole folder: /opt/pbx merely shares the letters of /opt/pb, so its path
  // stays absolute.
  EXPECT_EQ(PathRelativeToHome("/opt/pbx/pbcompiler", "/opt/pb/"), "/opt/pbx/pbcompiler");
  // The last 8 bytes are "o\nthree\n"; the cut falls inside "two", so that broken line is dropped
  // and 6 bytes remain.
  EXPECT_EQ(OutputTail("one\ntwo\nthree\n", 8), "three\n");
}

class CompilerCommands : public testing::Test {
protected:
  // Members are built before this body runs, so commands_ already exists when the variable is set.
  // The tests therefore need the compiler home to be looked up when a command is handled, not when
  // EditorCommands is constructed.
  CompilerCommands() {
    // The blank in the folder name makes each run under this home also a check that paths are not
    // split at blanks.
    compiler_home_ = home_.path("pb home") + "/";
    install_fake(compiler_home_ + kCompilerProgram);
    setenv("QUORLIN_COMPILER_HOME", compiler_home_.c_str(), 1);
    folder_ = home_.projects() + "Demo/";
    // The source starts with a UTF-8 byte order mark. The hex escape ends before "I" because that
    // letter is no hex digit.
    home_.write("projects/Demo/Demo.pb", "\xEF\xBB\xBFIncludeFile \"Demo.pbi\"\n");
    commands_.compile_limit_ms = 20000;
  }
  // The environment belongs to the whole process, so a variable left set would reach later tests.
  ~CompilerCommands() override { unsetenv("QUORLIN_COMPILER_HOME"); }

  // ASSERT_TRUE needs a function returning void, and its failure leaves this helper only, not the
  // caller. Mode 0755 is what lets the script be executed.
  static void install_fake(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(rt_file_write_atomic(path, kFakeCompiler, 0755));
  }

  // The compile is over when this returns, so tests read calls.txt and ui_.scripts straight away.
  // Only the program it starts runs on by itself and has to be awaited with appears().
  void send(const std::string& type, const std::string& value = "") { commands_.handle("quorlin", type, value); }

  // The fake's record: its working folder, then one "[argument]" line each.
  std::string calls(const std::string& compiler_home) const { return TempHome::read(compiler_home + "calls.txt"); }

  // Waits (briefly) for a file that a started program makes.
  static bool appears(const std::string& path, int ms) {
    // Looks every 10 ms, then once more after the deadline for a file made during the last sleep.
    // A test that expects no file spends the full time, hence the short 300 ms there against 5000
    // ms where the file is expected.
    const int64_t until = rt_time_elapsed_ms() + ms;
    while (rt_time_elapsed_ms() < until) {
      if (fs::exists(path)) return true;
      rt_time_delay(10);
    }
    return fs::exists(path);
  }

  // Declaration order matters: commands_ takes a path from home_ and refers to ui_ and loop_, and
  // loop_ refers to ui_, so each must be built earlier and destroyed later than its users.
  TempHome home_;
  FakeUi ui_;
  HostLoop loop_{ui_, "1", "1"};
  EditorCommands commands_{ui_, loop_, home_.path("program/")};
  std::string compiler_home_;
  std::string folder_;
};

TEST_F(CompilerCommands, ARelativeCompilerRunsUnderTheHomeInTheProjectFolderAndStartsTheNewProgram) {
  // Kept to show that the project folder becomes the working folder of the compiler alone;
  // changing it in the host would shift its relative paths.
  const std::string cwd = rt_dir_current();
  send("run_compiler", "Compilers/pbcompiler|Demo|/THREAD /OPTIMIZER /ICON \"/icons/my app.ico\"");
  // pwd prints no trailing slash, so the last character of folder_ is cut for the first line. The
  // quoted icon path must arrive as one argument without its quotes.
  EXPECT_EQ(calls(compiler_home_), folder_.substr(0, folder_.size() - 1) + "\n[" + folder_ +
                                       "Demo.pb]\n[/THREAD]\n[/OPTIMIZER]\n"
                                       "[/ICON]\n[/icons/my app.ico]\n[/EXE]\n[" +
                                       folder_ + "Demo]\n");
  EXPECT_EQ(rt_dir_current(), cwd) << "the host's own folder is unchanged";
  EXPECT_TRUE(appears(folder_ + "Demo.ran", 5000)) << "the program was started";
  EXPECT_EQ(ui_.scripts, std::vector<std::string>{common::JsCallIfDefined("window._pbRunStarted", {folder_ + "Demo"})});
}

// The compile request as the page writes it for a constant holding blanks, quotes, a backslash and what
// looks like options of the compiler's own: the compiler gets it as one argument, unchanged.
TEST_F(CompilerCommands, AConstantReachesTheCompilerAsOneArgumentUnchanged) {
  const std::string constant = R"(Greeting="Hello World" \x /EXE /tmp/elsewhere)";
  send("run_compiler",
       R"(Compilers/pbcompiler|Demo|/CONSTANT "Greeting=\"Hello World\" \\x /EXE /tmp/elsewhere" /THREAD)");
  EXPECT_EQ(calls(compiler_home_), folder_.substr(0, folder_.size() - 1) + "\n[" + folder_ +
                                       "Demo.pb]\n[/CONSTANT]\n[" + constant + "]\n[/THREAD]\n[/EXE]\n[" + folder_ +
                                       "Demo]\n");
  EXPECT_TRUE(appears(folder_ + "Demo.ran", 5000))
      << "the program the compiler wrote in the project folder was started";
}

TEST_F(CompilerCommands, AnAbsoluteCompilerRunsAsItIsAndNoFlagsGiveNoEmptyArgument) {
  const std::string elsewhere = home_.path("other place/bin") + "/";
  // Blanks and single quotes in the program's name would break a command line that went through a
  // shell, so this passes only if the path is used as it is. The fake sits in bin, which puts its
  // record in "other place".
  install_fake(elsewhere + "pbc 'x'");
  send("run_compiler", elsewhere + "pbc 'x'|Demo|");
  EXPECT_EQ(calls(home_.path("other place") + "/"),
            folder_.substr(0, folder_.size() - 1) + "\n[" + folder_ + "Demo.pb]\n[/EXE]\n[" + folder_ + "Demo]\n");
  // The compiler under the home must stay untouched when the request names an absolute one.
  EXPECT_FALSE(fs::exists(compiler_home_ + "calls.txt"));
  EXPECT_TRUE(appears(folder_ + "Demo.ran", 5000));
}

TEST_F(CompilerCommands, AFailedCompileStartsNothingAndReportsItsOutput) {
  // An older build stands there: it must not be started in place of the failed one.
  home_.write("projects/Demo/Demo", "#!/bin/sh\ntouch \"$0.ran\"\n");
  // The old build has to be executable and leaves the same Demo.ran mark; otherwise the missing
  // mark below would prove nothing.
  chmod((folder_ + "Demo").c_str(), 0755);
  home_.write("pb home/exit_code", "1");
  send("run_compiler", "Compilers/pbcompiler|Demo|/THREAD");
  ASSERT_EQ(ui_.scripts.size(), 1u);
  // The page gets the kind of failure, the exit code as text, and one text holding standard output
  // followed by standard error.
  EXPECT_EQ(ui_.scripts[0],
            common::JsCallIfDefined("window._pbRunFailed",
                                    {"exit", "1", "compiling " + folder_ + "Demo.pb\nerror: line 3: syntax\n"}));
  EXPECT_FALSE(appears(folder_ + "Demo.ran", 300));

  // Exit 0 without writing a program: the old one is still not started.
  home_.write("pb home/exit_code", "0");
  // Only the existence of write_nothing counts, not its content. The compiler now reports success
  // while the old Demo is still in place, so neither the exit code nor the existence of the file
  // is enough to start it.
  home_.write("pb home/write_nothing", "");
  ui_.scripts.clear();
  send("run_compiler", "Compilers/pbcompiler|Demo|");
  ASSERT_EQ(ui_.scripts.size(), 1u);
  EXPECT_NE(ui_.scripts[0].find("\"noprogram\""), std::string::npos) << ui_.scripts[0];
  EXPECT_FALSE(appears(folder_ + "Demo.ran", 300));
}

TEST_F(CompilerCommands, RequestsThatCannotRunAreReportedNotRun) {
  // The reason names the step that stopped the run: "request" for an empty base name or one with a
  // path in it, "source" for a project without its .pb file, "start" for a compiler that cannot be
  // started.
  const struct {
    const char* value;
    const char* reason;
  } cases[] = {
      {"Compilers/missing|Demo|", "start"},
      {"Compilers/pbcompiler|../Demo|", "request"},
      {"Compilers/pbcompiler||", "request"},
      {"Compilers/pbcompiler|Other|", "source"},
  };
  for (const auto& c : cases) {
    ui_.scripts.clear();
    send("run_compiler", c.value);
    ASSERT_EQ(ui_.scripts.size(), 1u) << c.value;
    EXPECT_NE(ui_.scripts[0].find(std::string("window._pbRunFailed(\"") + c.reason + "\""), std::string::npos)
        << ui_.scripts[0];
  }
  // Checked once after the loop, as the log would remain from whichever case had reached the fake.
  EXPECT_FALSE(fs::exists(compiler_home_ + "calls.txt"));
}

TEST_F(CompilerCommands, RequestersReportTheChosenPathThroughTheOneEncoder) {
  // Each requester call takes the next answer, so the order here must match the sends below. A
  // path under the compiler home is reported relative to it, one outside stays absolute, and an
  // empty answer is still reported, as an empty path.
  ui_.dialog_answers = {compiler_home_ + kCompilerProgram, "/usr/local/bin/pb'compiler", "",
                        home_.path("it's \"mine\".ico")};
  send("compiler_requester");
  send("compiler_requester");
  send("compiler_requester");
  send("icon_requester");
  EXPECT_EQ(ui_.scripts, (std::vector<std::string>{
                             common::JsCallIfDefined("window._compilerPath", {kCompilerProgram}),
                             common::JsCallIfDefined("window._compilerPath", {"/usr/local/bin/pb'compiler"}),
                             common::JsCallIfDefined("window._compilerPath", {""}),
                             common::JsCallIfDefined("window._compilerPath", {home_.path("it's \"mine\".ico")}),
                         }));
  EXPECT_EQ(ui_.dialogs.at(0),
            "open|Choose the compiler|" + compiler_home_ + kCompilerProgram + "|Compiler|pbcompiler|All files|*");
  // The icon dialog opens at the compiler home, whereas the compiler dialog above starts at the
  // program itself.
  EXPECT_EQ(ui_.dialogs.at(3), "open|Choose an icon|" + compiler_home_ + "|Icons|*.ico|All files|*");
}

TEST_F(CompilerCommands, AChosenFileWhoseNameIsNotUtf8IsRefusedWithAClearError) {
  // The lone byte E9 is "é" in Latin-1 but an incomplete sequence in UTF-8, so this name cannot be
  // put into a script unchanged.
  const std::string latin1 = home_.path("caf\xE9");
  ui_.dialog_answers = {latin1, latin1 + ".ico"};
  send("compiler_requester");
  send("icon_requester");
  // Each refusal gives two scripts: the toast, then an empty path, so the page gets the same reply
  // as for an empty choice.
  EXPECT_EQ(ui_.scripts, (std::vector<std::string>{
                             common::NotUtf8PathToastScript(latin1),
                             common::JsCallIfDefined("window._compilerPath", {""}),
                             common::NotUtf8PathToastScript(latin1 + ".ico"),
                             common::JsCallIfDefined("window._compilerPath", {""}),
                         }));
  EXPECT_NE(ui_.scripts.front().find("t('toast.fileNameNotUtf8', {name: "), std::string::npos);
  // In the toast the bad byte is replaced by U+FFFD, which keeps the script valid text while the
  // name stays recognisable.
  EXPECT_NE(ui_.scripts.front().find("caf\uFFFD"), std::string::npos) << ui_.scripts.front();
}

TEST_F(CompilerCommands, RunPbpOpensTheIdeProjectWithTheDesktopsProgram) {
  send("run_pbp", "Demo");
  // Without a .pbp file the page is told which path was looked for, and the window is not
  // minimised, since nothing opened that could take its place.
  EXPECT_EQ(ui_.scripts, std::vector<std::string>{
                             common::JsCallIfDefined("window._pbRunFailed", {"pbp", folder_ + "Demo.pbp", ""})});
  EXPECT_TRUE(ui_.desktop_opened.empty());
  EXPECT_EQ(ui_.minimizes, 0);

  home_.write("projects/Demo/Demo.pbp", "<?xml version=\"1.0\"?>");
  ui_.scripts.clear();
  send("run_pbp", "Demo");
  EXPECT_TRUE(ui_.scripts.empty());
  EXPECT_EQ(ui_.desktop_opened, std::vector<std::string>{common::FileUri(folder_ + "Demo.pbp")});
  EXPECT_EQ(ui_.minimizes, 1);
  // A base name that leads out of the projects folder is refused: the count stays at the one file
  // opened before.
  send("run_pbp", "../Demo");
  EXPECT_EQ(ui_.desktop_opened.size(), 1u);
}

}  // namespace
