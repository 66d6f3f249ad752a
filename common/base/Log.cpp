/*
 * Queues log lines from any thread and writes them on one background thread. WriteLog drops lines
 * below the set level, formats the rest with thread id, local time and level tag, and appends them
 * under g_logLock to a list. The writer thread started by Init takes lines off that list one at a
 * time and sends each either to debug output or to the log file, which is opened and closed for
 * every line. Init without a file name uses a name built from the local date and first prunes the
 * folder to its newest dated logs. Lines written before the writer runs wait in the list.
 */
#include "common/base/Log.h"

#include "common/base/PathHelper.h"
#include "common/base/StringHelper.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>

// Guards the line list and the file settings: WriteLog's push, the writer's pop and write, and
// Init's change of path and file all take it.
LockHelper g_logLock;

namespace
{
// The line buffer is 96 characters longer than the text so that the prefix fits beside a full
// text: at most 10 digits of thread id, the 23-character time field for a four-digit year, the
// longest level tag and six brackets make 44.
constexpr size_t kTextChars = 4000;
constexpr size_t kLineChars = 4096;
constexpr size_t kTimeChars = 64;
// An empty list makes the writer sleep this long, so a new line can wait up to 100 ms before it is
// written, and Stop can wait as long.
constexpr DWORD kIdleSleepMs = 100;

// Any level other than info, warn and error gets the DEBUG tag.
const wchar_t* LineFormat(int level)
{
    switch (level)
    {
    case LOG_LEVEL_INFO:
        return L"[%d][%s][INFO]%s";
    case LOG_LEVEL_WARN:
        return L"[%d][%s][WARN]%s";
    case LOG_LEVEL_ERROR:
        return L"[%d][%s][ERROR]%s";
    default:
        return L"[%d][%s][DEBUG]%s";
    }
}

std::wstring LocalTimeField()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t field[kTimeChars] = {};
    _snwprintf(field, kTimeChars, L"%d-%02d-%02d %02d:%02d:%02d.%03d", now.wYear, now.wMonth, now.wDay,
               now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return field;
}

// Reads the next "%d" the way sscanf would, 0 when there is none; strtol keeps an
// overlong number in range.
bool ReadNumber(const char*& cursor, long& value)
{
    char* end = nullptr;
    value = std::strtol(cursor, &end, 10);
    if (end == cursor)
        return false;
    cursor = end;
    return true;
}

// Reads up to four numbers joined by '-' from the start of a log name, stopping at the first piece
// that does not fit and leaving the rest 0: "10-20-30.log" gives {10, 20, 30, 0}, because the '.'
// after 30 is not a separator, and a name that starts with no digit gives all zeros.
std::array<long, 4> LogDateNumbers(const std::string& name)
{
    std::array<long, 4> numbers{};
    const char* cursor = name.c_str();
    for (size_t i = 0; i < numbers.size(); ++i)
    {
        // The separator is consumed even when it is wrong; the loop stops there.
        if (i > 0 && *cursor++ != '-')
            break;
        if (!ReadNumber(cursor, numbers[i]))
            break;
    }
    return numbers;
}
} // namespace

// Built on first use and destroyed at program exit, when the destructor stops the writer.
CLog* CLog::GetInstance()
{
    static CLog instance;
    return &instance;
}

CLog::~CLog()
{
    Stop();
}

void CLog::Init(const char* logDir, const char* fileName)
{
    // A null folder leaves everything as it was: no file, and no writer started.
    if (logDir == nullptr)
        return;
    CreateDirectoryTree(std::string(logDir));
    LockGuard guard(&g_logLock);
    m_strLogDir = logDir;
    std::string name;
    if (fileName != nullptr)
        name = fileName;
    else
    {
        name = GetLogFileName();
        // Only the date-named default prunes: the 7 newest dated logs stay.
        DeleteOldLogs(7);
    }
    m_strLogPath = Join(m_strLogDir, name);
    m_spFile = std::make_shared<LocalFileHandler>();
    // A failed open only prints; the writer still starts, and WriteToFile tries to open the file
    // again for every line.
    if (!m_spFile->Open(m_strLogPath.c_str(), "a+"))
        std::printf("open file=%s error=%d", m_strLogPath.c_str(), static_cast<int>(GetLastError()));
    Start();
}

void CLog::WriteLog(int level, const wchar_t* sourceFile, int line, const wchar_t* function,
                    const wchar_t* format, ...)
{
    // Lines under the level are dropped before any formatting is done.
    if (level < m_nLevel)
        return;
    wchar_t text[kTextChars] = {};
    va_list args;
    va_start(args, format);
    _vsnwprintf(text, kTextChars, format, args); // cuts to kTextChars - 1 and terminates
    va_end(args);
    wchar_t lineText[kLineChars] = {};
    _snwprintf(lineText, kLineChars, LineFormat(level), static_cast<int>(GetCurrentThreadId()),
               LocalTimeField().c_str(), text);
    // The line is narrowed before it is queued, so the file gets it in that encoding.
    PushLine(WideToAnsi(lineText));
}

void CLog::PushLine(const std::string& line)
{
    LockGuard guard(&g_logLock);
    m_listLines.push_back(line);
}

bool CLog::Start()
{
    // A second Start while the writer runs returns true and starts nothing.
    if (m_writer.IsStarted() || m_writer.Start([this](const std::stop_token& stop) { Run(stop); }))
        return true;
    std::cout << "create thread error! \r\n" << std::endl;
    return false;
}

bool CLog::Stop()
{
    // Returns false when no writer runs. The file is released only after the writer has stopped,
    // so no write can meet a reset handle.
    if (!m_writer.IsStarted())
        return false;
    m_writer.Stop();
    m_spFile.reset();
    return true;
}

void CLog::Run(const std::stop_token& stop)
{
    // Stop only ends the writer once the queue is drained, so a program's last lines
    // (its exit line among them) reach the file.
    for (;;)
    {
        if (WriteNextLine())
            continue;
        // The stop request is looked at only when the list is empty.
        if (stop.stop_requested())
            break;
        Sleep(kIdleSleepMs);
    }
}

bool CLog::WriteNextLine()
{
    // The lock is held through the write, so Init cannot change the path or the file in the middle
    // of a line.
    LockGuard guard(&g_logLock);
    if (m_listLines.empty())
        return false;
    // Linux has no text-mode translation: lines end with "\n" alone.
    const std::string line = m_listLines.front() + "\n";
    m_listLines.pop_front();
    // With debug output on, lines never reach the file.
    if (m_bDebugOutput)
        OutputDebugStringA(line.c_str());
    else
        WriteToFile(line);
    return true;
}

// Each line opens the file when needed, appends and closes it again, so nothing stays open between
// lines and a file that failed to open in Init is retried here.
void CLog::WriteToFile(const std::string& line)
{
    if (!m_spFile)
        return;
    if (!m_spFile->IsOpen())
        m_spFile->Open(m_strLogPath.c_str(), "a+");
    if (m_spFile->IsOpen() && !line.empty())
        m_spFile->Write(line.data(), line.size());
    m_spFile->Close();
}

std::string CLog::GetLogFileName()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char name[64] = {};
    // One file per local day; "a+" in Init continues that day's file after a restart.
    std::snprintf(name, sizeof(name), "%d-%02d-%02d.log", now.wYear, now.wMonth, now.wDay);
    return name;
}

void CLog::DeleteOldLogs(int keep)
{
    const std::wstring dir = AnsiToWide(m_strLogDir);
    // PathExists returns -1 for a relative folder as well, so a relative log folder is never
    // pruned.
    if (PathExists(dir, 0) == -1)
        return;
    std::vector<std::string> names;
    FindFilesRecursive(m_strLogDir, &names);
    // A negative count, or no more logs than are kept, removes nothing.
    if (keep < 0 || names.size() <= static_cast<size_t>(keep))
        return;
    // Newest first; stable_sort keeps names with equal date numbers in the order they were found.
    std::stable_sort(names.begin(), names.end(), CompareLogDate);
    names.erase(names.begin(), names.begin() + keep);
    for (const std::string& name : names)
    {
        const std::wstring path = Join(dir, AnsiToWide(name));
        if (PathExists(path, 0) != -1)
            RemoveFile(path);
    }
}

// Collects bare names, without their folders, of every non-folder entry whose name contains ".log"
// anywhere, in the folder and in all its subfolders.
void FindFilesRecursive(const std::string& folder, std::vector<std::string>* names)
{
    ForEachDirectoryEntry(AnsiToWide(folder) + L"/*", [&folder, names](const _wfinddata_t& entry) {
        const std::wstring name = entry.name;
        if (name == L"." || name == L"..")
            return;
        // A symbolic link never carries _A_SUBDIR, so the walk stays inside the folder.
        if (entry.attrib & _A_SUBDIR)
            FindFilesRecursive(Join(folder, WideToAnsi(name)), names);
        else if (name.find(L".log") != std::wstring::npos)
            names->push_back(WideToAnsi(name));
    });
}

bool CompareLogDate(const std::string& a, const std::string& b)
{
    // The arrays compare element by element, year first, so "greater" means later and the sort
    // puts the newest logs first.
    return LogDateNumbers(a) > LogDateNumbers(b);
}
