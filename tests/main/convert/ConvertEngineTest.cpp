// The conversion tabs end to end on a headless window: queues, workers, real ImageMagick
// conversions and the result handlers.
#include "common/base/Log.h"
#include "main/convert/MagickDriver.h"
#include "main/windows/MainDlg.h"

#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <sys/stat.h>

using testsupport::PumpUntil;
using testsupport::TempDir;

namespace
{
// Records what the conversion code asks of the window.
class RecordingView : public IConvertView
{
public:
    // Only the last state per tab is kept, so a test sees whether the buttons were left in
    // converting mode after a start, a cancel or the end of a run.
    void ShowConvertButtons(int tab, bool converting) override { buttonsConverting[tab] = converting; }
    // Counts sorts per tab. Each StartConvert on a tab that has rows sorts once, so two starts
    // give 2 and an empty tab gives 0.
    void SortLines(int tab) override { ++sorts[tab]; }
    // Indices are appended in call order, so a test can compare the whole sequence, such as {0, 1,
    // 2, 3} for a four-row run.
    void RefreshLine(int tab, int index) override { refreshed[tab].push_back(index); }
    void ShowTips(const std::wstring& text) override { tips.push_back(text); }

    // Three initialisers, one per tab; the tests index these arrays by TAB_NORMAL, TAB_COMPRESS
    // and TAB_HEIC.
    bool buttonsConverting[TAB_COUNT] = {false, false, false};
    int sorts[TAB_COUNT] = {0, 0, 0};
    std::vector<int> refreshed[TAB_COUNT];
    std::vector<std::wstring> tips;
};

// The window procedure reaches the fixture's dialog through this pointer. SetUp sets it after the
// window exists and TearDown clears it, so later messages fall through to DefWindowProcW.
CMainDlg* g_dialog = nullptr;
// Counts messages the dialog claimed as conversion results. ThreeTabsConvertAtOnce expects 15 for
// five rows in each of three tabs, and the gone-window test expects 0.
int g_results = 0;

// When HandleConvertMessage returns true, the message was a conversion result and its result value
// is returned. Every other message gets default handling.
LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (g_dialog != nullptr && g_dialog->HandleConvertMessage(msg, wParam, lParam, result))
    {
        ++g_results;
        return result;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Lines the log writes, captured through the debug channel.
std::mutex g_linesLock;
// The sink can be called from threads other than the test's, hence the mutex. Tests stop the log
// before they lock and scan these lines.
std::vector<std::string> g_lines;

class ConvertEngine : public ::testing::Test
{
protected:
    // Order matters: the stop flag is cleared, then ImageMagick and the log are started, then the
    // window, view, output folder and g_dialog are set. InitWorkThread comes last, so workers
    // exist only once results have somewhere to go.
    void SetUp() override
    {
        // An earlier test's window set the program's stop flag on its way out.
        g_bAppExit = false;
        MagickStartup(PICTAVO_MAGICK_CONFIG_DIR);
        platform::SetDebugSink([](const std::wstring& line) {
            std::lock_guard<std::mutex> guard(g_linesLock);
            g_lines.push_back(testsupport::Narrow(line));
        });
        // Debug output must be on for log lines to reach the sink above.
        CLog::GetInstance()->m_bDebugOutput = true;
        CLog::GetInstance()->Start();

        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = MainWndProc;
        wc.lpszClassName = L"ConvertEngineTest";
        RegisterClassExW(&wc);
        // The window is never shown. Its handle is where finished conversions are posted, and
        // MainWndProc receives them on this thread while PumpUntil pumps.
        m_hwnd = CreateWindowExW(0, L"ConvertEngineTest", L"Pictavo", 0, 0, 0, 720, 470, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        m_dlg.SetHWND(m_hwnd);
        m_dlg.SetConvertView(&m_view);
        m_dlg.m_strOutDir = testsupport::Wide(m_out.path());
        g_dialog = &m_dlg;
        m_dlg.InitWorkThread();
    }
    // Only the global is cleared; the dialog, view and temporary folders go away with the fixture.
    void TearDown() override { g_dialog = nullptr; }

    // Makes an image with the CLI and adds it to a tab as the file intake would.
    FileItem* Add(int tab, const std::string& name, const std::string& spec = "-size 64x48 plasma:")
    {
        const std::string path = m_in / name;
        // An empty spec means the caller makes the file itself, as broken.jpg and the
        // extension-only names are made.
        if (!spec.empty())
            std::system(("convert " + spec + " '" + path + "' 2>/dev/null").c_str());
        auto item = std::make_unique<FileItem>();
        // Ids start at 0 for each fixture and rise by one per row.
        item->m_nId = m_nextId++;
        item->m_strPath = testsupport::Wide(path);
        // The type is the text after the last dot: "a.png" gives "png" and ".png" gives "png".
        // With no dot, rfind returns npos and npos + 1 wraps to 0, so the whole name is used.
        item->m_strType = testsupport::Wide(name.substr(name.rfind('.') + 1));
        item->m_nKind = tab;
        // The tab's list takes ownership. The returned pointer stays valid while the row stays in
        // the list, because the FileItem lives on the heap even if the vector reallocates.
        return m_dlg.GetTabItems(tab).emplace_back(std::move(item)).get();
    }

    // True once a worker is writing an output (its hidden temporary file exists).
    bool WaitForWorkInProgress()
    {
        // PumpUntil keeps dispatching messages while it polls, so results posted by workers are
        // handled during the wait.
        return PumpUntil([this] {
            for (const auto& entry : std::filesystem::directory_iterator(m_out.path()))
                if (entry.path().filename().string().rfind(".~", 0) == 0)
                    return true;
            return false;
        });
    }

    bool WaitIdle(int tab)
    {
        // IsConverting turns false only after the dialog has handled the run's results on this
        // thread, so this wait also pumps them.
        return PumpUntil([this, tab] { return !m_dlg.IsConverting(tab); });
    }

    // Inputs and outputs live in separate folders, so an output name never collides with a source
    // file.
    TempDir m_in{"in"};
    TempDir m_out{"out"};
    RecordingView m_view;
    // Declared after m_view, so the dialog, which holds a pointer to the view, is destroyed first.
    CMainDlg m_dlg;
    HWND m_hwnd = nullptr;
    int m_nextId = 0;
};
} // namespace

TEST_F(ConvertEngine, EmptyTabOnlyShowsTheToast)
{
    m_dlg.StartConvert(TAB_NORMAL);
    ASSERT_EQ(m_view.tips.size(), 1u);
    EXPECT_EQ(m_view.tips[0], L"请先添加文件...");
    EXPECT_FALSE(m_dlg.IsConverting(TAB_NORMAL));
    EXPECT_EQ(m_view.sorts[TAB_NORMAL], 0);
    // Any index outside the tab range is ignored without even a tip.
    m_dlg.StartConvert(7); // not a tab: nothing at all
    EXPECT_EQ(m_view.tips.size(), 1u);
}

// Four rows, one of them a JPEG name holding bytes that are not a JPEG; only that row may fail,
// and it must be logged exactly once.
TEST_F(ConvertEngine, ARunConvertsEveryFileAndFailsTheBadOneAlone)
{
    Add(TAB_NORMAL, "a.png");
    // Two xc: images make a two-frame GIF, yet the run still yields a single b.png.
    Add(TAB_NORMAL, "b.gif", "-size 20x20 xc:red xc:blue");
    FileItem* bad = Add(TAB_NORMAL, "broken.jpg", "");
    // Add gets an empty spec, so this text is the file's whole content.
    testsupport::WriteFile(m_in / "broken.jpg", "not a jpeg");
    Add(TAB_NORMAL, "d.psd", "-size 16x16 xc:green");
    for (const std::unique_ptr<FileItem>& item : m_dlg.GetTabItems(TAB_NORMAL))
        item->m_nOutType = 0; // png

    m_dlg.StartConvert(TAB_NORMAL);
    EXPECT_TRUE(m_dlg.IsConverting(TAB_NORMAL));
    EXPECT_TRUE(m_view.buttonsConverting[TAB_NORMAL]);
    EXPECT_EQ(m_view.sorts[TAB_NORMAL], 1);
    ASSERT_TRUE(WaitIdle(TAB_NORMAL));

    EXPECT_FALSE(m_view.buttonsConverting[TAB_NORMAL]);
    // Rows are refreshed in queue order even though workers run in parallel.
    EXPECT_EQ(m_view.refreshed[TAB_NORMAL], (std::vector<int>{0, 1, 2, 3})); // in queue order
    for (const std::unique_ptr<FileItem>& item : m_dlg.GetTabItems(TAB_NORMAL))
    {
        // A failed row also ends at 100 percent progress.
        EXPECT_EQ(item->m_nProgress, 100);
        EXPECT_EQ(item->m_nStatus, item.get() == bad ? FILE_FAILED : FILE_DONE)
            << testsupport::Narrow(item->m_strPath);
    }
    // The failed row keeps the output path it was planned for, though no file is left there.
    EXPECT_EQ(bad->m_strOutPath, testsupport::Wide(m_out / "broken.png"));
    EXPECT_TRUE(testsupport::Exists(m_out / "b.png"));
    EXPECT_FALSE(testsupport::Exists(m_out / "broken.png"));
    // The log is stopped before its lines are read under the lock.
    CLog::GetInstance()->Stop();
    std::lock_guard<std::mutex> guard(g_linesLock);
    int errors = 0;
    for (const std::string& line : g_lines)
    {
        if (line.find("[ERROR]Pictavo file=") != std::string::npos &&
            line.find("broken.jpg") != std::string::npos)
            ++errors;
    }
    EXPECT_EQ(errors, 1);
}

TEST_F(ConvertEngine, CompressionAndHeicTabsUseTheirOwnSettings)
{
    FileItem* photo = Add(TAB_COMPRESS, "photo.jpg", "-size 200x100 plasma:");
    // A resize of 50 halves the 200x100 source, so the output must measure 100x50.
    photo->m_nResize = 50;
    photo->m_nQuality = 70;
    Add(TAB_HEIC, "src.png", "-size 40x30 xc:orange");
    // heif-enc makes the HEIC input from src.png; a non-zero exit ends the test here.
    ASSERT_EQ(
        std::system(("heif-enc -o '" + (m_in / "pic.heic") + "' '" + (m_in / "src.png") + "' >/dev/null 2>&1")
                        .c_str()),
        0);
    // The row is repointed at the HEIC file; its type text stays "png" from Add, and the output is
    // still pic.jpg.
    m_dlg.GetTabItems(TAB_HEIC).back()->m_strPath = testsupport::Wide(m_in / "pic.heic");

    m_dlg.StartConvert(TAB_COMPRESS);
    m_dlg.StartConvert(TAB_HEIC);
    ASSERT_TRUE(WaitIdle(TAB_COMPRESS));
    ASSERT_TRUE(WaitIdle(TAB_HEIC));
    EXPECT_EQ(photo->m_nStatus, FILE_DONE);
    EXPECT_EQ(m_dlg.GetTabItems(TAB_HEIC)[0]->m_nStatus, FILE_DONE);
    int width = 0;
    int height = 0;
    std::string error;
    ASSERT_TRUE(GetImageSize(m_out / "photo.jpg", width, height, error));
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 50);
    EXPECT_TRUE(testsupport::Exists(m_out / "pic.jpg"));
}

TEST_F(ConvertEngine, NamesThatAreNotUtf8ConvertOnEveryTabAndTheOutputsKeepTheirBytes)
{
    // Names as archives from other systems leave them: stray bytes, GBK ("图片"), Latin-1 ("été").
    const std::string stems[TAB_COUNT] = {"bad\xff\xfename", "gbk \xcd\xbc\xc6\xac", "c\xe9t\xe9"};
    Add(TAB_NORMAL, stems[TAB_NORMAL] + ".jpg");
    Add(TAB_HEIC, "src.png", "-size 40x30 xc:orange");
    const std::string heic = m_in / (stems[TAB_HEIC] + ".heic");
    ASSERT_EQ(
        std::system(("heif-enc -o '" + heic + "' '" + (m_in / "src.png") + "' >/dev/null 2>&1").c_str()), 0);
    m_dlg.GetTabItems(TAB_HEIC).back()->m_strPath = testsupport::Wide(heic);
    // Only the compression row is resized: 200 at 50 percent gives the width 100 checked below.
    Add(TAB_COMPRESS, stems[TAB_COMPRESS] + ".jpg", "-size 200x100 plasma:")->m_nResize = 50;

    for (int tab = 0; tab < TAB_COUNT; ++tab)
        m_dlg.StartConvert(tab);
    for (int tab = 0; tab < TAB_COUNT; ++tab)
    {
        ASSERT_TRUE(WaitIdle(tab));
        const FileItem* item = m_dlg.GetTabItems(tab)[0].get();
        EXPECT_EQ(item->m_nStatus, FILE_DONE) << "tab " << tab;
        const std::string written = testsupport::Narrow(item->m_strOutPath);
        // The output path is narrowed back and compared byte for byte with the stem, so the stray
        // bytes must survive the wide round trip.
        EXPECT_EQ(written, m_out / (stems[tab] + ".jpg")) << "tab " << tab;
        int width = 0;
        int height = 0;
        std::string error;
        EXPECT_TRUE(GetImageSize(written, width, height, error)) << error;
        // Expected widths: 64 from Add's default spec, 40 from src.png, and 100 from the halved
        // 200.
        EXPECT_EQ(width, tab == TAB_NORMAL ? 64 : tab == TAB_HEIC ? 40 : 100) << "tab " << tab;
    }
}

TEST_F(ConvertEngine, CancelFinishesTheCurrentFileAndDropsTheRest)
{
    // Only the first image is large, so it is still being written when the cancel comes; the other
    // five stay queued.
    for (int i = 0; i < 6; ++i)
        Add(TAB_NORMAL, "big" + std::to_string(i) + ".png",
            i == 0 ? "-size 2000x2000 plasma:" : "-size 64x48 plasma:");
    m_dlg.StartConvert(TAB_NORMAL);
    ASSERT_TRUE(WaitForWorkInProgress());
    m_dlg.CancelConvert(TAB_NORMAL);
    // The cancel shows at once: the tab is idle and the buttons are reset before the running file
    // ends.
    EXPECT_FALSE(m_dlg.IsConverting(TAB_NORMAL));
    EXPECT_FALSE(m_view.buttonsConverting[TAB_NORMAL]);
    // The file already in progress still runs to completion.
    ASSERT_TRUE(PumpUntil([this] { return m_dlg.GetTabItems(TAB_NORMAL)[0]->m_nProgress == 100; }));
    // The sleep and single pump let any late result be handled before the dropped rows are checked
    // to still be at 0.
    Sleep(300);
    PumpUntil([] { return true; });
    EXPECT_EQ(m_dlg.GetTabItems(TAB_NORMAL)[0]->m_nStatus, FILE_DONE);
    for (size_t i = 1; i < m_dlg.GetTabItems(TAB_NORMAL).size(); ++i)
        EXPECT_EQ(m_dlg.GetTabItems(TAB_NORMAL)[i]->m_nProgress, 0) << i;
}

TEST_F(ConvertEngine, AResultOfACancelledRunNeverTouchesTheNewRun)
{
    Add(TAB_NORMAL, "first.png", "-size 2000x2000 plasma:");
    m_dlg.StartConvert(TAB_NORMAL);
    ASSERT_TRUE(WaitForWorkInProgress());
    m_dlg.CancelConvert(TAB_NORMAL);
    for (int i = 0; i < 3; ++i)
        Add(TAB_NORMAL, "more" + std::to_string(i) + ".png");
    // Started again while the old run's last (and only) file is still converting: its result
    // carries "last" but belongs to the old run, so the new run must stay busy.
    m_dlg.StartConvert(TAB_NORMAL);
    // Records any moment the tab reads as idle with fewer than all four rows done, which would
    // mean the old run's last result ended the new run.
    bool idleTooEarly = false;
    ASSERT_TRUE(PumpUntil([this, &idleTooEarly] {
        int done = 0;
        for (const std::unique_ptr<FileItem>& item : m_dlg.GetTabItems(TAB_NORMAL))
            done += item->m_nStatus == FILE_DONE ? 1 : 0;
        if (!m_dlg.IsConverting(TAB_NORMAL) && done < 4)
            idleTooEarly = true;
        return !m_dlg.IsConverting(TAB_NORMAL);
    }));
    EXPECT_FALSE(idleTooEarly);
    for (const std::unique_ptr<FileItem>& item : m_dlg.GetTabItems(TAB_NORMAL))
        EXPECT_EQ(item->m_nStatus, FILE_DONE);
}

TEST_F(ConvertEngine, StartingAFinishedTabConvertsEverythingAgain)
{
    Add(TAB_NORMAL, "x.bmp");
    Add(TAB_NORMAL, "y.tif");
    m_dlg.StartConvert(TAB_NORMAL);
    ASSERT_TRUE(WaitIdle(TAB_NORMAL));
    // Deleting one output shows that the second run really converts again rather than skipping
    // finished rows.
    std::remove((m_out / "x.jpg").c_str());
    m_dlg.StartConvert(TAB_NORMAL);
    for (const std::unique_ptr<FileItem>& item : m_dlg.GetTabItems(TAB_NORMAL))
        EXPECT_EQ(item->m_nProgress, 0); // back to waiting at once
    ASSERT_TRUE(WaitIdle(TAB_NORMAL));
    EXPECT_TRUE(testsupport::Exists(m_out / "x.jpg"));
    EXPECT_EQ(m_view.sorts[TAB_NORMAL], 2);
}

TEST_F(ConvertEngine, StartingAgainReplacesARowsOwnUnchangedOutputAndNothingElse)
{
    FileItem* kept = Add(TAB_NORMAL, "kept.png");
    FileItem* edited = Add(TAB_NORMAL, "edited.png");
    FileItem* swapped = Add(TAB_NORMAL, "swapped.png");
    Add(TAB_COMPRESS, "small.jpg", "-size 200x100 plasma:")->m_nResize = 50;
    m_dlg.StartConvert(TAB_NORMAL);
    m_dlg.StartConvert(TAB_COMPRESS);
    ASSERT_TRUE(WaitIdle(TAB_NORMAL));
    ASSERT_TRUE(WaitIdle(TAB_COMPRESS));
    // The user changes one output in place and puts a file of their own at another's name.
    testsupport::WriteFile(m_out / "edited.jpg", testsupport::ReadFile(m_out / "edited.jpg") + "user");
    std::remove((m_out / "swapped.jpg").c_str());
    testsupport::WriteFile(m_out / "swapped.jpg", "the user's own file");

    m_dlg.StartConvert(TAB_NORMAL);
    m_dlg.StartConvert(TAB_COMPRESS);
    ASSERT_TRUE(WaitIdle(TAB_NORMAL));
    ASSERT_TRUE(WaitIdle(TAB_COMPRESS));
    // An untouched output is replaced under its own name, and this also holds in the compression
    // tab.
    EXPECT_EQ(kept->m_strOutPath, testsupport::Wide(m_out / "kept.jpg"));
    EXPECT_EQ(m_dlg.GetTabItems(TAB_COMPRESS)[0]->m_strOutPath, testsupport::Wide(m_out / "small.jpg"));
    // Changed or foreign files are kept, and the new output takes the next free " (2)" name.
    EXPECT_EQ(edited->m_strOutPath, testsupport::Wide(m_out / "edited (2).jpg"));
    EXPECT_EQ(swapped->m_strOutPath, testsupport::Wide(m_out / "swapped (2).jpg"));
    EXPECT_EQ(testsupport::ReadFile(m_out / "swapped.jpg"), "the user's own file");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_out.path()))
        names.insert(entry.path().filename().string());
    // Exactly six files, so nothing extra was written and nothing was deleted.
    EXPECT_EQ(names, (std::set<std::string>{"kept.jpg", "small.jpg", "edited.jpg", "edited (2).jpg",
                                            "swapped.jpg", "swapped (2).jpg"}));

    // A third run replaces the files of the second; in another folder nothing is replaced.
    m_dlg.StartConvert(TAB_NORMAL);
    ASSERT_TRUE(WaitIdle(TAB_NORMAL));
    // The third run replaces the second run's own output "edited (2).jpg" instead of making a "
    // (3)".
    EXPECT_EQ(edited->m_strOutPath, testsupport::Wide(m_out / "edited (2).jpg"));
    const TempDir other("other");
    // kept.jpg is moved into the new folder; since the row wrote it in another folder, it is not
    // treated as the row's own output there and gets " (2)".
    ASSERT_EQ(std::rename((m_out / "kept.jpg").c_str(), (other / "kept.jpg").c_str()), 0);
    m_dlg.m_strOutDir = testsupport::Wide(other.path());
    m_dlg.StartConvert(TAB_NORMAL);
    ASSERT_TRUE(WaitIdle(TAB_NORMAL));
    EXPECT_EQ(kept->m_strOutPath, testsupport::Wide(other / "kept (2).jpg"));
    for (const std::unique_ptr<FileItem>& item : m_dlg.GetTabItems(TAB_NORMAL))
        EXPECT_EQ(item->m_nStatus, FILE_DONE);
}

TEST_F(ConvertEngine, ANameThatIsOnlyAnExtensionGivesAVisibleFileInTheChosenFormat)
{
    // JPEG data in files named ".png" and ".jpg", as a camera card or an archive may leave them.
    const std::string twin = m_in / "twin";
    ASSERT_EQ(::mkdir(twin.c_str(), 0700), 0);
    for (const std::string& path : {m_in / ".png", m_in / ".jpg", twin + "/.png"})
        std::system(("convert -size 30x20 plasma: 'jpeg:" + path + "'").c_str());
    FileItem* first = Add(TAB_NORMAL, ".png", "");
    FileItem* second = Add(TAB_NORMAL, ".jpg", "");
    FileItem* third = Add(TAB_NORMAL, ".png", "");
    third->m_strPath = testsupport::Wide(twin + "/.png");
    for (const std::unique_ptr<FileItem>& item : m_dlg.GetTabItems(TAB_NORMAL))
        item->m_nOutType = 0; // png
    m_dlg.StartConvert(TAB_NORMAL);
    ASSERT_TRUE(WaitIdle(TAB_NORMAL));
    const std::vector<std::pair<FileItem*, std::string>> expected = {
        {first, "png.png"}, {second, "jpg.png"}, {third, "png (2).png"}};
    for (const auto& [item, name] : expected)
    {
        EXPECT_EQ(item->m_nStatus, FILE_DONE) << name;
        EXPECT_EQ(item->m_strOutPath, testsupport::Wide(m_out / name));
        // Bytes 1 to 3 of a PNG file's signature spell "PNG", proving the output format follows
        // m_nOutType and not the input data.
        EXPECT_EQ(testsupport::ReadFile(m_out / name).substr(1, 3), "PNG") << name;
    }
    EXPECT_FALSE(testsupport::Exists(m_out / ".png"));
}

TEST_F(ConvertEngine, AnUnknownOutputTypeGivesAPathEndingInADot)
{
    FileItem* item = Add(TAB_NORMAL, "odd.png");
    // 9 matches no output type, so the extension comes out empty and the path ends "odd.".
    item->m_nOutType = 9;
    m_dlg.StartConvert(TAB_NORMAL);
    ASSERT_TRUE(WaitIdle(TAB_NORMAL));
    EXPECT_EQ(item->m_strOutPath, testsupport::Wide(m_out / "odd."));
}

TEST_F(ConvertEngine, WithoutAnOutputFolderEveryFileFailsAndNothingIsWritten)
{
    // The documents folder could not be found: the folder is empty (or, from a hand-edited
    // config.ini, relative); an output must never land at the root or beside the program.
    const std::string stem = "pictavo-no-folder-" + std::to_string(::getpid());
    for (const std::wstring folder : {L"", L"relative"})
    {
        m_dlg.m_strOutDir = folder;
        FileItem* item = Add(TAB_NORMAL, stem + ".png");
        m_dlg.StartConvert(TAB_NORMAL);
        ASSERT_TRUE(WaitIdle(TAB_NORMAL));
        EXPECT_EQ(item->m_nStatus, FILE_FAILED);
        EXPECT_FALSE(testsupport::Exists("/" + stem + ".jpg"));
        EXPECT_FALSE(testsupport::Exists("relative/" + stem + ".jpg"));
        // Clearing the tab leaves the second pass converting only its own row.
        m_dlg.ClearList(TAB_NORMAL);
    }
    CLog::GetInstance()->Stop();
    std::lock_guard<std::mutex> guard(g_linesLock);
    // At least one log line must name the file together with the "no output folder" reason.
    EXPECT_TRUE(std::any_of(g_lines.begin(), g_lines.end(), [&](const std::string& line) {
        return line.find(stem) != std::string::npos && line.find("no output folder") != std::string::npos;
    }));
}

TEST_F(ConvertEngine, ThreeTabsConvertAtOnce)
{
    for (int i = 0; i < 5; ++i)
    {
        Add(TAB_NORMAL, "n" + std::to_string(i) + ".png");
        Add(TAB_COMPRESS, "c" + std::to_string(i) + ".jpg");
        // Five rows per tab, so fifteen result messages must have reached the window.
        Add(TAB_HEIC, "h" + std::to_string(i) + ".png"); // a png in the HEIC tab still converts
    }
    for (int tab = 0; tab < TAB_COUNT; ++tab)
        m_dlg.StartConvert(tab);
    for (int tab = 0; tab < TAB_COUNT; ++tab)
        ASSERT_TRUE(WaitIdle(tab));
    for (int tab = 0; tab < TAB_COUNT; ++tab)
        for (const std::unique_ptr<FileItem>& item : m_dlg.GetTabItems(tab))
            EXPECT_EQ(item->m_nStatus, FILE_DONE);
    EXPECT_EQ(g_results, 15);
}

TEST_F(ConvertEngine, ResultsForAGoneWindowAreFreedByTheWorker)
{
    Add(TAB_NORMAL, "late.png", "-size 800x800 plasma:");
    m_dlg.StartConvert(TAB_NORMAL);
    // The window is destroyed before any result can be pumped, and the sleep gives the worker time
    // to finish and try its post.
    DestroyWindow(m_hwnd); // the worker's post fails; it frees the record (ASan watches)
    Sleep(1500);
    EXPECT_EQ(g_results, 0);
}

TEST_F(ConvertEngine, RowsAndTabsWritingOneNameEachKeepTheirOutputAndTheUsersFileStays)
{
    // The user's own same.png already stands in the output folder.
    std::system(("convert -size 9x9 gradient:red-blue -depth 16 '" + (m_out / "same.png") + "'").c_str());
    const std::string users = testsupport::ReadFile(m_out / "same.png");
    ASSERT_FALSE(users.empty());
    FileItem* bmp = Add(TAB_NORMAL, "same.bmp", "-size 30x20 xc:red");
    FileItem* png = Add(TAB_NORMAL, "same.png", "-size 40x20 xc:blue");
    // Both rows now aim at same.png: the BMP row takes " (2)" and the PNG row " (3)", leaving the
    // user's file alone.
    bmp->m_nOutType = png->m_nOutType = 0;
    // two tabs at once: the normal tab's photo.png and the compression tab's photo.jpg both
    // become photo.jpg
    FileItem* normal = Add(TAB_NORMAL, "photo.png", "-size 300x200 plasma:");
    FileItem* compressed = Add(TAB_COMPRESS, "photo.jpg", "-size 300x200 plasma:");
    m_dlg.StartConvert(TAB_NORMAL);
    m_dlg.StartConvert(TAB_COMPRESS);
    ASSERT_TRUE(WaitIdle(TAB_NORMAL));
    ASSERT_TRUE(WaitIdle(TAB_COMPRESS));

    EXPECT_EQ(testsupport::ReadFile(m_out / "same.png"), users);
    EXPECT_EQ(bmp->m_strOutPath, testsupport::Wide(m_out / "same (2).png"));
    EXPECT_EQ(png->m_strOutPath, testsupport::Wide(m_out / "same (3).png"));
    // The two tabs race for photo.jpg, so either row may get the plain name; only the pair of
    // paths is fixed.
    EXPECT_EQ(std::set<std::wstring>({normal->m_strOutPath, compressed->m_strOutPath}),
              std::set<std::wstring>(
                  {testsupport::Wide(m_out / "photo.jpg"), testsupport::Wide(m_out / "photo (2).jpg")}));
    // every row points at its own complete file, as "查看" and "打开目录" open it
    const std::vector<std::pair<FileItem*, std::string>> sizes = {
        {bmp, "30x20"}, {png, "40x20"}, {normal, "300x200"}, {compressed, "300x200"}};
    for (const auto& [item, size] : sizes)
    {
        EXPECT_EQ(item->m_nStatus, FILE_DONE);
        int width = 0, height = 0;
        std::string error;
        EXPECT_TRUE(GetImageSize(testsupport::Narrow(item->m_strOutPath), width, height, error)) << error;
        EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), size);
    }
}
