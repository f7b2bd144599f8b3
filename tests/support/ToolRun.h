#pragma once

#include <juce_core/juce_core.h>

namespace quelo::test
{
/** A command-line tool's exit status and what it printed. */
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

/** Runs a tool as a user does and waits up to a minute for it. */
inline ToolRun runTool(const char* tool, const juce::StringArray& args, bool withStderr = true)
{
    juce::StringArray command{ tool };
    command.addArray(args);
    juce::ChildProcess process;
    ToolRun run;
    if (!process.start(command, withStderr ? juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr
                                           : juce::ChildProcess::wantStdOut))
        return run;
    // A Windows program's text output ends its lines with CR LF.
    run.output = process.readAllProcessOutput().replace("\r\n", "\n");
    process.waitForProcessToFinish(60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

inline ToolRun runRenderer(const juce::StringArray& args, bool withStderr = true)
{
    return runTool(QUELOVST_RENDER_PATH, args, withStderr);
}

inline ToolRun runSnapshot(const juce::StringArray& args)
{
    return runTool(QUELOVST_SNAPSHOT_PATH, args);
}
} // namespace quelo::test
