#pragma once
// The options the game creates its Java VM with, besides the classpath. One list: the VM of
// host/java/JavaVm.cpp and the start-up benchmark's floor (bench/floor/StartupFloor.cpp),
// which must start the same VM, both read it. Plain strings, no other include, so that the
// floor can take it without the host.

namespace host {

inline constexpr const char* kJavaVmOptions[] = {
    "-Xmx64m",
    // G1 with one thread of each kind: the small heap needs no more, and G1 (not the serial
    // collector) is what lets the VM map the archived heap of the JDK's class-data archive, so
    // the module system starts from it (about 15 ms less to start).
    "-XX:ParallelGCThreads=1",
    "-XX:ConcGCThreads=1",
    // The process keeps its own signal handling (SIGINT, SIGTERM, SIGQUIT, SIGHUP).
    "-Xrs",
    // Fast start: the activity's methods are tiny and seldom called.
    "-XX:TieredStopAtLevel=1",
    // VM warnings go to stderr: stdout may be the trace ("--trace -").
    "-XX:+DisplayVMOutputToStderr",
    // No hsperfdata file in /tmp for every run.
    "-XX:-UsePerfData",
    // No attach listener: no thread waiting for debuggers, and no /tmp/.java_pid<pid> left
    // behind when the process leaves without the VM's own shutdown.
    "-XX:+DisableAttachMechanism",
    "-Djava.awt.headless=true",
};

}  // namespace host
