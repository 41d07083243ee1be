// Tests of the Windows program, run under Wine by the test command: the pure parts (text conversion, argument
// collection, DPI scaling, theme and animation settings, window class lifetime), the windows with a stand-in runtime
// (Wine's display-less driver), the program's resources, and the program itself with the stand-in application library.
// It lives beside tovaka.exe and data\app.dll (the stand-in) and exits with the number of failed checks.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_library_engine.h"
#include "command_line.h"
#include "common/window_class_lifetime.h"
#include "common/window_placement.h"
#include "engine_host_window.h"
#include "platform/windows_animation_setting.h"
#include "system_theme.h"

namespace {
// Counters shared by every test function. main compares failures before and after each test to
// print PASS or FAIL for it.
int failures = 0;
int checks = 0;

// Counts every check, prints a FAIL line with its source position when the check fails, and
// returns ok. That lets a check also act as a guard, as in if (!CHECK(...)) continue.
bool check(bool ok, const std::string& what, const char* file, int line) {
    ++checks;
    if (!ok) {
        ++failures;
        std::printf("FAIL %s:%d: %s\n", file, line, what.c_str());
    }
    return ok;
}
// The message joins the condition's source text with the context string, and __FILE__ and __LINE__
// give the position of the CHECK itself, not of check().
#define CHECK(condition, context) \
    check((condition), std::string(#condition) + " [" + (context) + "]", __FILE__, __LINE__)

// Lowercase hex, two digits per byte; for example, "a" gives "61". An empty input gives "-", the
// same mark the recorded arguments use, so an empty value stays visible.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out.empty() ? "-" : out;
}

// Separates the hex forms with '|' so argument boundaries can be seen; for example, {"a", ""}
// gives 61|-.
std::string join(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) out += (out.empty() ? "" : "|") + hex(text);
    return out;
}

// ---------------------------------------------------------------------------------------------------------------

void dpiTable() {
    struct Row {
        unsigned dpi;
        WindowPlacement expected;
    };
    // The same rows as the Qt-side test of scaleWindowPlacement: a factor of dpi/96 with the
    // origin truncated, and 0 treated as 96.
    const Row rows[] = {
        {96, {10, 10, 1280, 720}},   {120, {12, 12, 1600, 900}},   // 12.5 truncated
        {144, {15, 15, 1920, 1080}}, {168, {17, 17, 2240, 1260}},  // 17.5 truncated
        {0, {10, 10, 1280, 720}},                                  // a screen without a DPI counts as 96
    };
    for (const Row& row : rows) {
        const WindowPlacement got = scaleWindowPlacement(kMainWindowPlacement, row.dpi);
        CHECK(got == row.expected, "dpi " + std::to_string(row.dpi) + " gave " + std::to_string(got.x) + "," +
                                       std::to_string(got.y) + " " + std::to_string(got.width) + "x" +
                                       std::to_string(got.height));
    }
}

void wideToUtf8Table() {
    struct Row {
        const char* name;
        const wchar_t* input;
        std::string expected;
    };
    // A null pointer and an empty string both give "". Any invalid UTF-16, such as an unpaired
    // surrogate anywhere in the input, empties the whole result; "a\xD800b" does not keep a and b.
    // That literal is split in two so that b is not read as another hex digit of the escape.
    const Row rows[] = {
        {"none", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"b c", "b c"},
        {"hebrew", L"\u05E9\u05DC\u05D5\u05DD", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"arabic", L"\u0645\u0631\u062D\u0628\u0627", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
        {"surrogate pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"unpaired high surrogate",
         L"a\xD800"
         L"b",
         ""},
        {"unpaired low surrogate", L"\xDC00", ""},
    };
    for (const Row& row : rows) {
        const std::string got = WideToUtf8(row.input);
        CHECK(got == row.expected, std::string(row.name) + ": " + hex(got));
    }
}

void commandLineTable() {
    struct Row {
        const char* name;
        const wchar_t* commandLine;
        std::vector<std::string> expected;
    };
    // The first token is the program path and is dropped whether or not it is quoted. Quotes group
    // words and are removed, and an argument with invalid UTF-16 becomes empty in its own place.
    const Row rows[] = {
        {"program path only", L"\"C:\\Program Files\\tovaka\\tovaka.exe\"", {}},
        {"quoted argument with a space", L"C:\\tovaka\\tovaka.exe a \"b c\"", {"a", "b c"}},
        {"hebrew", L"tovaka.exe \u05E9\u05DC\u05D5\u05DD x", {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "x"}},
        {"invalid UTF-16 becomes empty, the others stay", L"tovaka.exe a \xD800 c", {"a", "", "c"}},
        {"empty quoted argument", L"tovaka.exe \"\"", {""}},
        {"option with a path", L"tovaka.exe --data-dir \"D:\\my data\"", {"--data-dir", "D:\\my data"}},
    };
    for (const Row& row : rows) {
        const std::vector<std::string> got = CollectCommandLineArguments(row.commandLine);
        CHECK(got == row.expected, std::string(row.name) + ": " + join(got));
    }
}

// Each row writes the AppsUseLightTheme value under a scratch key in the current user's hive, then
// reads it back through ReadTitleBarTheme.
void themeTable() {
    const wchar_t* key = L"Software\\tovaka-tests\\Personalize";
    struct Row {
        const char* name;
        DWORD type;  // REG_NONE: no value at all
        std::vector<BYTE> data;
        TitleBarTheme expected;
    };
    // Only a REG_DWORD is read: 0 means dark and any other number means light. Any other type,
    // including an 8-byte zero, and a missing value leave the theme unchanged.
    const Row rows[] = {
        {"0 is dark", REG_DWORD, {0, 0, 0, 0}, TitleBarTheme::Dark},
        {"1 is light", REG_DWORD, {1, 0, 0, 0}, TitleBarTheme::Light},
        {"any other number is light", REG_DWORD, {2, 0, 0, 0}, TitleBarTheme::Light},
        {"a text is left alone", REG_SZ, {'0', 0, 0, 0}, TitleBarTheme::Unchanged},
        {"a 64-bit number is left alone", REG_QWORD, {0, 0, 0, 0, 0, 0, 0, 0}, TitleBarTheme::Unchanged},
        {"a missing value is left alone", REG_NONE, {}, TitleBarTheme::Unchanged},
    };
    for (const Row& row : rows) {
        // The scratch tree is deleted before each row so that no value from the previous row is
        // left over; the REG_NONE row must find nothing.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\tovaka-tests");
        HKEY handle = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
        if (row.type != REG_NONE) {
            RegSetValueExW(handle, kAppsUseLightThemeValue, 0, row.type, row.data.data(),
                           static_cast<DWORD>(row.data.size()));
        }
        RegCloseKey(handle);
        CHECK(ReadTitleBarTheme(HKEY_CURRENT_USER, key) == row.expected, row.name);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\tovaka-tests");
    // With the whole key gone, the read must give Unchanged too.
    CHECK(ReadTitleBarTheme(HKEY_CURRENT_USER, key) == TitleBarTheme::Unchanged, "missing key");

    // The lParam points to a wide string naming the setting that changed. Only ImmersiveColorSet
    // counts as a theme change, and a 0 lParam must be handled without being read.
    CHECK(IsThemeSettingChange(reinterpret_cast<LPARAM>(L"ImmersiveColorSet")), "theme change");
    CHECK(!IsThemeSettingChange(reinterpret_cast<LPARAM>(L"Policy")), "other setting");
    CHECK(!IsThemeSettingChange(0), "no area");
}

void animationSettingTable() {
    // The current system setting is saved here and put back at the end, because the loop changes
    // it for the whole session.
    BOOL original = TRUE;
    SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &original, 0);
    for (const BOOL enabled : {FALSE, TRUE}) {
        // SPI_SETCLIENTAREAANIMATION takes the BOOL itself in pvParam, not a pointer to it, hence
        // the casts.
        SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(enabled)), 0);
        const std::optional<bool> off = tovaka::windowsAnimationsTurnedOff();
        // The helper answers whether animations are turned off, so the expected value is the
        // opposite of enabled. An empty optional fails both rows.
        CHECK(off.has_value() && *off == !enabled, enabled ? "animations on" : "animations off");
    }
    SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(original)), 0);
}

// Steps the class bookkeeping by hand in the order windows use it: construct, register when
// needed, tear down, unregister when due.
void windowClassLifetimeSequence() {
    WindowClassLifetime lifetime;
    lifetime.windowConstructed();
    CHECK(lifetime.registrationNeeded(), "first Open registers");
    lifetime.registered();
    lifetime.windowConstructed();
    CHECK(!lifetime.registrationNeeded(), "a second window reuses the class");
    CHECK(!lifetime.unregistrationDue(), "two objects alive");
    lifetime.windowDestroying();
    CHECK(!lifetime.unregistrationDue(), "one object left keeps the class");
    lifetime.windowDestroying();
    CHECK(lifetime.unregistrationDue(), "the last object's teardown unregisters");
    lifetime.unregistered();
    CHECK(lifetime.registrationNeeded() && lifetime.liveWindowCount == 0, "a later window registers again");
}

// ---------------------------------------------------------------------------------------------------------------
// The windows, with a runtime stand-in that records what the window asks of it.

struct Journal {
    // What the runtime fake was asked, in call order.
    std::vector<std::string> events;
    // The DPI that MonitorDpi reports for every monitor.
    UINT dpi = 96;
    // When false, GetEngine returns null, as if the runtime did not start.
    bool startEngine = true;
    // When false, GetView never builds a view and returns null.
    bool buildView = true;
    // Each FakeController constructor adds one and each destructor takes one away, so 0 means the
    // window released its runtime.
    int controllersAlive = 0;
    int fontReloads = 0;
    // The callbacks the window hands over, kept so a test can fire them itself, as a first frame
    // or a close request.
    std::function<void()> nextFrame;
    std::function<void()> closeRequest;
};

// One object is both the view controller and its engine, so GetEngine can return this. Everything
// it is asked goes into the shared Journal.
class FakeController : public ViewController, public Engine {
public:
    // The first recorded event names the size the window asked for, which tests compare with the
    // client area.
    FakeController(Journal& journal, HWND parent, int width, int height) : journal_(journal), parent_(parent) {
        ++journal_.controllersAlive;
        journal_.events.push_back("controller " + std::to_string(width) + "x" + std::to_string(height));
    }
    ~FakeController() override {
        --journal_.controllersAlive;
        // The child view belongs to this controller and is destroyed with it.
        if (view_) DestroyWindow(view_);
    }
    // Returns null when startEngine is false, so Open sees no runtime.
    Engine* GetEngine() override { return journal_.startEngine ? this : nullptr; }
    HWND GetView() override {
        // Every call is recorded, repeats included, so the event list shows how often the view was
        // asked for.
        journal_.events.push_back("view");
        // The STATIC child is created once, on the first call, inside the window given at
        // construction; later calls return the same handle.
        if (!view_ && journal_.buildView) {
            view_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent_, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        }
        return view_;
    }
    void SetNextFrameCallback(std::function<void()> callback) override { journal_.nextFrame = std::move(callback); }
    void SetCloseRequestCallback(std::function<void()> callback) override {
        journal_.closeRequest = std::move(callback);
    }
    void ForceRedraw() override { journal_.events.push_back("redraw"); }
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND, UINT message, WPARAM, LPARAM) override {
        // Answers one chosen message with 42 and declines every other, so a test can tell whether
        // the window returned the runtime's answer.
        if (message == WM_APP + 7) return 42;
        return std::nullopt;
    }
    void RegisterPlugin(const char* name) override { journal_.events.push_back(std::string("plugin ") + name); }
    bool IsRunning() const override { return true; }
    void ReloadSystemFonts() override { ++journal_.fontReloads; }

private:
    Journal& journal_;
    HWND parent_;
    HWND view_ = nullptr;
};

class FakeEmbedding : public EngineEmbedding {
public:
    explicit FakeEmbedding(Journal& journal) : journal_(journal) {}
    // Every monitor reports journal.dpi, which lets a test choose the DPI the window opens at.
    UINT MonitorDpi(HMONITOR) override { return journal_.dpi; }
    std::unique_ptr<ViewController> CreateViewController(const EngineProject&, HWND parent, int width,
                                                         int height) override {
        return std::make_unique<FakeController>(journal_, parent, width, height);
    }

private:
    Journal& journal_;
};

// Makes the protected GetHandle available to the tests.
class TestWindow : public EngineHostWindow {
public:
    using EngineHostWindow::EngineHostWindow;
    HWND Handle() const { return GetHandle(); }
};

// Asks the system itself whether the class is registered for this module, apart from
// WindowClassLifetime's own bookkeeping.
bool classRegistered() {
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &info);
}

// Takes every WM_QUIT from the queue, returns whether there was one and stores the last one's
// code. Called once beforehand to clear quits left by earlier tests.
bool quitPosted(WPARAM* code) {
    MSG message;
    bool posted = false;
    // Only the quit message: a visible window's paint message would come back for ever if taken undispatched.
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        posted = true;
        *code = message.wParam;
    }
    return posted;
}

// Formats as left,top widthxheight.
std::string rectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// Maps the view's screen rectangle into the window's client coordinates. Passing the RECT as two
// POINTs works because a RECT is left, top, right, bottom.
RECT contentRectInClient(HWND window, HWND content) {
    RECT r{};
    GetWindowRect(content, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void windowOpensScaledHiddenWithTheViewOverItsClientArea() {
    // The expected frame is the requested placement scaled by dpi/96. At 120, the origin 10
    // becomes 12.5, truncated to 12, and 400x300 becomes 500x375, so the frame runs from 12,12 to
    // 512,387.
    struct Row {
        UINT dpi;
        RECT expected;  // left, top, right, bottom
    };
    // Sizes that fit the display-less driver's screen; the main window's own sizes are the table above.
    const Row rows[] = {
        {96, {10, 10, 410, 310}},
        {120, {12, 12, 512, 387}},
        {144, {15, 15, 615, 465}},
        {168, {17, 17, 717, 542}},
    };
    for (const Row& row : rows) {
        Journal journal;
        journal.dpi = row.dpi;
        FakeEmbedding embedding(journal);
        TestWindow window(embedding, EngineProject{});
        const std::string dpi = "dpi " + std::to_string(row.dpi);
        // A failed Open skips the rest of the row, since those checks would read a missing handle.
        if (!CHECK(window.Open(L"tovaka", {10, 10}, {400, 300}), dpi)) continue;
        RECT frame{};
        GetWindowRect(window.Handle(), &frame);
        CHECK(EqualRect(&frame, &row.expected), dpi + ": " + rectText(frame));
        // The window stays hidden until the runtime reports its first frame.
        CHECK(!IsWindowVisible(window.Handle()), dpi + ": hidden until the first frame");
        CHECK(GetParent(window.GetContent()) == window.Handle(), dpi);
        RECT client{};
        GetClientRect(window.Handle(), &client);
        const RECT content = contentRectInClient(window.Handle(), window.GetContent());
        CHECK(EqualRect(&content, &client), dpi + ": content " + rectText(content) + " client " + rectText(client));
        // The controller is created at the client size, not the frame size, so the first event
        // must name the client's width and height.
        CHECK(journal.events.front() ==
                  "controller " + std::to_string(client.right) + "x" + std::to_string(client.bottom),
              dpi + ": the runtime starts at the client size, " + journal.events.front());
    }
}

void servicesInOrderThenViewThenRedraw() {
    Journal journal;
    FakeEmbedding embedding(journal);
    TestWindow window(embedding, EngineProject{});
    CHECK(window.Open(L"tovaka", {10, 10}, {400, 300}), "open");
    const std::vector<std::string> expected = {"plugin audio_playback",
                                               "plugin connectivity",
                                               "plugin file_selection",
                                               "plugin secure_storage",
                                               "plugin speech_synthesis",
                                               "plugin printing",
                                               "plugin audio_recording",
                                               "plugin sharing",
                                               "plugin speech_recognition",
                                               "plugin sqlite",
                                               "plugin url_launching",
                                               "view",
                                               "redraw"};
    // The first event is the controller's creation, which another test checks, so it is skipped.
    // After it must come each service in the fixed order, then one view request, then one redraw.
    const std::vector<std::string> got(journal.events.begin() + 1, journal.events.end());
    std::string text;
    for (const auto& e : got) text += e + "; ";
    CHECK(got == expected, text);
}

void revealedAtTheFirstFrameInTheNormalState() {
    Journal journal;
    FakeEmbedding embedding(journal);
    TestWindow window(embedding, EngineProject{});
    CHECK(window.Open(L"tovaka", {10, 10}, {400, 300}), "open");
    CHECK(!IsWindowVisible(window.Handle()), "not visible before the first frame");
    // journal.nextFrame is the callback the window registered; calling it plays the runtime's
    // first frame.
    if (!CHECK(static_cast<bool>(journal.nextFrame), "a first-frame callback was asked for")) return;
    journal.nextFrame();
    CHECK(IsWindowVisible(window.Handle()), "visible after the first frame");
    // The window must come up neither minimised nor maximised.
    CHECK(!IsIconic(window.Handle()) && !IsZoomed(window.Handle()), "normal state");
    // Reveal returns whether the window was already visible, so a second call gives true.
    CHECK(window.Reveal(), "a second reveal reports it was visible");
}

void resizingAndDpiChangesKeepTheViewOverTheClientArea() {
    Journal journal;
    FakeEmbedding embedding(journal);
    TestWindow window(embedding, EngineProject{});
    CHECK(window.Open(L"tovaka", {10, 10}, {400, 300}), "open");
    // Only the frame is resized; the window must stretch its view over the new client area.
    SetWindowPos(window.Handle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(window.Handle(), &client);
    RECT content = contentRectInClient(window.Handle(), window.GetContent());
    CHECK(EqualRect(&content, &client), "after resize: content " + rectText(content) + " client " + rectText(client));

    // WM_DPICHANGED carries the new DPI in both halves of wParam and the suggested frame in
    // lParam. The window must take that frame exactly and fit the view to the new client area.
    RECT suggested{30, 40, 30 + 700, 40 + 500};
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT frame{};
    GetWindowRect(window.Handle(), &frame);
    CHECK(EqualRect(&frame, &suggested), "moved to the suggested rectangle: " + rectText(frame));
    GetClientRect(window.Handle(), &client);
    content = contentRectInClient(window.Handle(), window.GetContent());
    CHECK(EqualRect(&content, &client), "after DPI change: content " + rectText(content));
}

void messagesGoToTheRuntimeFirst() {
    Journal journal;
    FakeEmbedding embedding(journal);
    TestWindow window(embedding, EngineProject{});
    CHECK(window.Open(L"tovaka", {10, 10}, {400, 300}), "open");
    // The window offers each message to HandleTopLevelWindowProc first and returns that answer
    // when there is one.
    CHECK(SendMessageW(window.Handle(), WM_APP + 7, 0, 0) == 42, "the runtime's answer is the window's answer");
    SendMessageW(window.Handle(), WM_FONTCHANGE, 0, 0);
    // WM_FONTCHANGE must reach ReloadSystemFonts exactly once.
    CHECK(journal.fontReloads == 1, "a font change reloads the fonts");
    SendMessageW(window.Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    // Activation moves the keyboard focus to the view.
    CHECK(GetFocus() == window.GetContent(), "activating gives the view the focus");
    // Theme changes are applied without error whatever the registry says.
    CHECK(SendMessageW(window.Handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0) == 0, "theme change");
}

void closingEndsTheLoopOnlyWhenAsked() {
    // Destroying the window releases the controller and clears the handle in both rows. Only with
    // exit-on-close set does it also post WM_QUIT, with code 0.
    for (const bool exitOnClose : {false, true}) {
        const std::string context = exitOnClose ? "exit on close" : "no exit on close";
        Journal journal;
        FakeEmbedding embedding(journal);
        TestWindow window(embedding, EngineProject{});
        CHECK(window.Open(L"tovaka", {10, 10}, {400, 300}), context);
        window.SetExitOnClose(exitOnClose);
        WPARAM code = 99;
        // Clears any quit left from an earlier test so the one under test can be told apart.
        quitPosted(&code);
        DestroyWindow(window.Handle());
        CHECK(journal.controllersAlive == 0, context + ": the runtime is released when the window is destroyed");
        CHECK(window.Handle() == nullptr, context);
        const bool posted = quitPosted(&code);
        CHECK(posted == exitOnClose, context);
        if (posted) CHECK(code == 0, context + ": quit code " + std::to_string(code));
    }
}

void theApplicationsCloseRequestClosesTheWindow() {
    Journal journal;
    FakeEmbedding embedding(journal);
    TestWindow window(embedding, EngineProject{});
    CHECK(window.Open(L"tovaka", {10, 10}, {400, 300}), "open");
    window.SetExitOnClose(true);
    WPARAM code = 99;
    quitPosted(&code);
    if (!CHECK(static_cast<bool>(journal.closeRequest), "the runtime was given a way to ask")) return;
    // The request comes from inside a runtime callback, so the window must not destroy itself
    // there. It closes later, from a message that the loop below dispatches.
    journal.closeRequest();
    CHECK(window.Handle() != nullptr, "not closed from within the runtime's call");
    bool quit = false;
    MSG message;
    // A small message loop that dispatches until WM_QUIT. WM_QUIT is taken, not dispatched, so its
    // exit code can be read.
    while (!quit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
            code = message.wParam;
        } else {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    CHECK(window.Handle() == nullptr, "the window is closed");
    CHECK(journal.controllersAlive == 0, "the runtime is released");
    CHECK(quit && code == 0, "the loop ends with 0");
}

// The window class is registered by the first Open and kept while any window object lives, even
// after its window is destroyed. The last object's destructor unregisters it.
void classLivesAsLongAsAWindowObject() {
    Journal journal;
    FakeEmbedding embedding(journal);
    CHECK(!classRegistered(), "no class before any window");
    {
        TestWindow first(embedding, EngineProject{});
        {
            TestWindow second(embedding, EngineProject{});
            CHECK(first.Open(L"first", {10, 10}, {300, 200}), "first open");
            CHECK(second.Open(L"second", {20, 20}, {300, 200}), "second open");
            // liveWindowCount counts window objects, here both of them.
            CHECK(Win32Window::ClassLifetime().liveWindowCount == 2, "two objects");
        }
        CHECK(classRegistered(), "the class outlives the second object");
        DestroyWindow(first.Handle());
        CHECK(classRegistered(), "a destroyed window keeps the class while its object lives");
        // Opening again after DestroyWindow works because the class was kept.
        CHECK(first.Open(L"again", {10, 10}, {300, 200}), "the object opens again");
    }
    CHECK(!classRegistered(), "the last object's destructor unregisters the class");
    // ClassLifetime is shared by all window objects, so it must be back to no objects and no class
    // before later tests run.
    CHECK(Win32Window::ClassLifetime().liveWindowCount == 0 && !Win32Window::ClassLifetime().windowClassRegistered,
          "bookkeeping back to the start");
}

// buildView is false in both rows. The first row also has no engine; the second has an engine but
// no view. Open must fail both times and show nothing.
void openFailsWithoutRuntimeOrView() {
    for (const bool engine : {false, true}) {
        const std::string context = engine ? "no view" : "no runtime";
        Journal journal;
        journal.startEngine = engine;
        journal.buildView = false;
        FakeEmbedding embedding(journal);
        TestWindow window(embedding, EngineProject{});
        CHECK(!window.Open(L"tovaka", {10, 10}, {400, 300}), context);
        CHECK(!window.Handle() || !IsWindowVisible(window.Handle()), context + ": nothing is shown");
    }
}

// ---------------------------------------------------------------------------------------------------------------

std::wstring folder() { return ProgramFolder(); }

// Loads the program as a data file, so none of its code runs, then checks its icon group and its
// manifest.
void programResources() {
    const std::wstring program = folder() + L"\\tovaka.exe";
    HMODULE module =
        LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!CHECK(module != nullptr, "tovaka.exe loads as data")) return;

#pragma pack(push, 2)
    // The icon group layout on disk is packed to 2 bytes. Without the pack, bytes would be aligned
    // to 4, and id and every later entry would be misread.
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
    struct GroupHeader {
        WORD reserved, type, count;
    };
#pragma pack(pop)
    HRSRC icon = FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    if (CHECK(icon != nullptr, "icon group 101")) {
        const auto* header = static_cast<const GroupHeader*>(LockResource(LoadResource(module, icon)));
        // The entries follow the 6-byte header directly.
        const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);
        std::string sizes;
        bool all32 = true;
        for (WORD i = 0; i < header->count; ++i) {
            // A width byte of 0 stands for 256 pixels, so the sizes read 16 through 256.
            sizes += std::to_string(entries[i].width ? entries[i].width : 256) + " ";
            all32 = all32 && entries[i].bitCount == 32;
        }
        CHECK(sizes == "16 24 32 48 64 128 256 ", sizes);
        CHECK(all32, "every image has 32 bits per pixel");
    }
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (CHECK(manifest != nullptr, "manifest 1")) {
        // The manifest text is not null-terminated, so its length comes from SizeofResource.
        const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                               SizeofResource(module, manifest));
        for (const char* needle :
             {"PerMonitorV2", "level=\"asInvoker\"", "uiAccess=\"false\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
            // Each needle is text the manifest must contain: per-monitor DPI awareness, running as
            // invoker, no UI access, and one fixed identifier.
            CHECK(text.find(needle) != std::string::npos, needle);
        }
    }
    FreeLibrary(module);
}

// Runs a copy of the program with the stand-in library and gives its exit code and what the stand-in recorded.
struct Run {
    // 9999 is kept when the process could not be started; 9998 is the code given to a process that
    // was ended for hanging.
    DWORD exitCode = 9999;
    std::vector<std::string> lines;
    // True only for a whole recorded line that matches exactly.
    bool has(const std::string& line) const {
        for (const auto& l : lines) {
            if (l == line) return true;
        }
        return false;
    }
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            // rfind starting at position 0 can only match at the start, so this is a prefix test.
            if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
        }
        return out;
    }
};

// How the stand-in behaves (see app_stand_in.cpp) and where the program starts.
struct RunOptions {
    // Each field is written into its TOVAKA_STAND_IN_* variable, empty ones too, so a setting from
    // the previous run does not carry over.
    const wchar_t* fail = L"";
    const wchar_t* load = L"";
    const wchar_t* close = L"";
    std::wstring currentFolder = {};  // empty: this program's
};

Run runProgram(const std::wstring& program, const std::wstring& arguments, const RunOptions& options = {}) {
    const std::wstring recordPath = folder() + L"\\record.txt";
    // The child inherits this process's environment. The old record is deleted so that a program
    // which records nothing yields no lines.
    DeleteFileW(recordPath.c_str());
    SetEnvironmentVariableW(L"TOVAKA_STAND_IN_RECORD", recordPath.c_str());
    SetEnvironmentVariableW(L"TOVAKA_STAND_IN_FAIL", options.fail);
    SetEnvironmentVariableW(L"TOVAKA_STAND_IN_LOAD", options.load);
    SetEnvironmentVariableW(L"TOVAKA_STAND_IN_CLOSE", options.close);
    // The path is quoted so the program's argument parser drops it as one token, even with spaces.
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // A shortcut that asks for a minimised window: the program shows its window in the normal state anyway.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMINNOACTIVE;
    PROCESS_INFORMATION process{};
    Run run;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        options.currentFolder.empty() ? nullptr : options.currentFolder.c_str(), &startup, &process)) {
        // A process that cannot be started gives exit code 9999 and no lines.
        return run;
    }
    // A program that hangs fails its checks instead of holding up the test run.
    if (WaitForSingleObject(process.hProcess, 20000) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 9998);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::ifstream file(recordPath.c_str());
    for (std::string line; std::getline(file, line);) run.lines.push_back(line);
    return run;
}

void programHandsOverArgumentsAndEndsWithZero() {
    struct Row {
        const char* name;
        std::wstring arguments;
        std::vector<std::string> expected;
    };
    // Expected values are the recorded hex of each argument, with "-" for an empty one; the
    // unpaired surrogate empties only the middle argument.
    const Row rows[] = {
        {"quoted argument with a space", L"a \"b c\"", {"61", "622063"}},
        {"hebrew", L"\u05E9\u05DC\u05D5\u05DD", {"d7a9d79cd795d79d"}},
        {"invalid UTF-16", L"a \xD800 c", {"61", "-", "63"}},
        {"none", L"", {}},
    };
    const std::wstring program = folder() + L"\\tovaka.exe";
    for (const Row& row : rows) {
        const Run run = runProgram(program, row.arguments);
        CHECK(run.exitCode == 0, std::string(row.name) + ": exit " + std::to_string(run.exitCode));
        const std::vector<std::string> arguments = run.starting("arg ");
        std::string text;
        for (const auto& a : arguments) text += a + " ";
        CHECK(arguments == row.expected, std::string(row.name) + ": " + text);
        const std::vector<std::string> dataDir = run.starting("data_dir ");
        // An absolute Windows path: a colon at index 1 after the drive letter, more than 7
        // characters, ending in \data.
        CHECK(dataDir.size() == 1 && dataDir[0].size() > 7 && dataDir[0][1] == ':' &&
                  dataDir[0].substr(dataDir[0].size() - 5) == "\\data",
              std::string(row.name) + ": data folder by absolute path");
        // Eleven services, the same fixed list the window tests check in order; only the count is
        // checked here.
        CHECK(run.starting("service ").size() == 11, row.name);
        // The startup info asks for a minimised window, yet the program must stay hidden until the
        // first frame and then be visible.
        CHECK(run.has("visible_before_frame no"), std::string(row.name) + ": hidden until the first frame");
        CHECK(run.has("visible_after_frame yes"), std::string(row.name) + ": shown at the first frame");
        CHECK(run.has("destroy"), std::string(row.name) + ": the runtime is shut down");
    }
}

void programEndsWithOneWhenTheWindowCannotOpen() {
    const std::wstring program = folder() + L"\\tovaka.exe";
    for (const wchar_t* fail : {L"create", L"view"}) {
        // With either failure asked of the library, the program must exit with 1 and never show
        // its window.
        const Run run = runProgram(program, L"a", {.fail = fail});
        CHECK(run.exitCode == 1, WideToUtf8(fail) + ": exit " + std::to_string(run.exitCode));
        CHECK(!run.has("visible_after_frame yes"), WideToUtf8(fail) + ": nothing is shown");
    }
    // The program alone, without its data folder.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A folder holding only a copy of the program, so there is no data\app.dll beside it.
    const std::wstring alone = std::wstring(temp) + L"tovaka-alone";
    CreateDirectoryW(alone.c_str(), nullptr);
    const std::wstring copy = alone + L"\\tovaka.exe";
    CopyFileW(program.c_str(), copy.c_str(), FALSE);
    const Run run = runProgram(copy, L"");
    CHECK(run.exitCode == 1, "missing app.dll: exit " + std::to_string(run.exitCode));
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(alone.c_str());
}

void leavingTheAppEndsTheProgram() {
    // With close set to request, the library asks the program to close. The program must end with
    // 0 and shut the runtime down.
    const Run run = runProgram(folder() + L"\\tovaka.exe", L"", {.close = L"request"});
    CHECK(run.has("on_close_request set"), "the program offers the application a way to ask");
    CHECK(run.has("close_request handled"), "the application's request reaches the program");
    CHECK(run.exitCode == 0, "exit " + std::to_string(run.exitCode));
    CHECK(run.has("destroy"), "the runtime is shut down");
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Starts the program with its current folder set to a temporary folder and has the library load
// tovaka_probe.dll by name. The recorded load lines tell which folder it came from, or "none".
void librariesComeFromTheProgramsFoldersNeverFromTheCurrentOne() {
    const std::wstring program = folder() + L"\\tovaka.exe";
    const std::wstring probe = folder() + L"\\probe\\tovaka_probe.dll";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring current = std::wstring(temp) + L"tovaka-current-folder";
    CreateDirectoryW(current.c_str(), nullptr);
    const RunOptions options{.load = L"tovaka_probe.dll", .currentFolder = current};

    // Planted in the folder the program was started in: not taken.
    const std::wstring planted = current + L"\\tovaka_probe.dll";
    // A copy in the current folder must be ignored, so the library must record "load none".
    CHECK(CopyFileW(probe.c_str(), planted.c_str(), FALSE), "probe planted");
    Run run = runProgram(program, L"", options);
    CHECK(run.exitCode == 0, "planted: exit " + std::to_string(run.exitCode));
    std::string loads;
    for (const auto& line : run.starting("load ")) loads += line + " ";
    CHECK(run.has("load none"), "a library in the current folder was loaded: " + loads);
    DeleteFileW(planted.c_str());

    // Beside the application library: found there.
    const std::wstring beside = folder() + L"\\data\\tovaka_probe.dll";
    // A copy beside the application library must be the one found.
    CHECK(CopyFileW(probe.c_str(), beside.c_str(), FALSE), "probe beside the application library");
    run = runProgram(program, L"", options);
    const std::vector<std::string> found = run.starting("load ");
    // Folder names are compared in lowercase, as Windows matches names without regard to case.
    CHECK(found.size() == 1 && lowerCase(found[0]) == lowerCase(WideToUtf8((folder() + L"\\data").c_str())),
          "from the data folder: " + (found.empty() ? std::string("nothing") : found[0]));
    DeleteFileW(beside.c_str());
    RemoveDirectoryW(current.c_str());
}

// One entry of the test table that main runs in order.
struct Test {
    const char* name;
    void (*run)();
};
}  // namespace

int main() {
    const Test tests[] = {
        {"dpiTable", dpiTable},
        {"wideToUtf8Table", wideToUtf8Table},
        {"commandLineTable", commandLineTable},
        {"themeTable", themeTable},
        {"animationSettingTable", animationSettingTable},
        {"windowClassLifetimeSequence", windowClassLifetimeSequence},
        {"classLivesAsLongAsAWindowObject", classLivesAsLongAsAWindowObject},
        {"windowOpensScaledHiddenWithTheViewOverItsClientArea", windowOpensScaledHiddenWithTheViewOverItsClientArea},
        {"servicesInOrderThenViewThenRedraw", servicesInOrderThenViewThenRedraw},
        {"revealedAtTheFirstFrameInTheNormalState", revealedAtTheFirstFrameInTheNormalState},
        {"resizingAndDpiChangesKeepTheViewOverTheClientArea", resizingAndDpiChangesKeepTheViewOverTheClientArea},
        {"messagesGoToTheRuntimeFirst", messagesGoToTheRuntimeFirst},
        {"closingEndsTheLoopOnlyWhenAsked", closingEndsTheLoopOnlyWhenAsked},
        {"theApplicationsCloseRequestClosesTheWindow", theApplicationsCloseRequestClosesTheWindow},
        {"openFailsWithoutRuntimeOrView", openFailsWithoutRuntimeOrView},
        {"programResources", programResources},
        {"programHandsOverArgumentsAndEndsWithZero", programHandsOverArgumentsAndEndsWithZero},
        {"programEndsWithOneWhenTheWindowCannotOpen", programEndsWithOneWhenTheWindowCannotOpen},
        {"leavingTheAppEndsTheProgram", leavingTheAppEndsTheProgram},
        {"librariesComeFromTheProgramsFoldersNeverFromTheCurrentOne",
         librariesComeFromTheProgramsFoldersNeverFromTheCurrentOne},
    };
    // Every test runs even after earlier failures. A test is reported as passing when it added no
    // failures.
    for (const Test& test : tests) {
        const int before = failures;
        test.run();
        std::printf("%s %s\n", failures == before ? "PASS" : "FAIL", test.name);
    }
    std::printf("%d checks, %d failed\n", checks, failures);
    std::fflush(stdout);
    // Exits with 1 when any check failed; the summary line above gives the count.
    return failures == 0 ? 0 : 1;
}
