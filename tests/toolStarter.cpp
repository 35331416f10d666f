// Starts a program the way a Windows program may start another: without some of its
// standard handles (a service, a scheduled task, a GUI program's child).
//
//     toolStarter MISSING "COMMAND LINE"
//
// MISSING names the handles the child gets none of: any of the digits 0 (input),
// 1 (output) and 2 (error), or "-" for none. The child inherits the others. Answers the
// child's exit status, or 125 when it could not be started.
// A failed start is said on standard error with the system's error code.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3) return 125;
    const std::wstring missing = arguments[1];
    std::wstring commandLine = arguments[2];
    const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE handles[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (missing.find(static_cast<wchar_t>(L'0' + i)) != std::wstring::npos) continue;
        handles[i] = GetStdHandle(standard[i]);
        SetHandleInformation(handles[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles[0];
    startup.hStdOutput = handles[1];
    startup.hStdError = handles[2];
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) ==
        FALSE) {
        std::fprintf(stderr, "toolStarter: CreateProcessW failed, error %lu\n", GetLastError());
        return 125;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    LocalFree(arguments);
    return static_cast<int>(status);
}
