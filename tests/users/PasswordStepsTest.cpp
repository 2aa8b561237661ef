// The password hashes off the GUI thread: steps act in the order they were asked for, a logout
// or the end of user management meanwhile, and what a password change runs afterwards.

#include "PasswordStageHold.h"
#include "UserFixture.h"

#include "platform/kit/CGUICommand.h"
#include "rendering/LoadingAnimation.h"
#include "users/PasswordWorker.h"

#include <deque>
#include <future>
#include <mutex>

namespace UsersTest {
namespace {

// A worker whose results wait in a queue of the test's own until it plays the GUI thread.
class ManualGui {
public:
    Users::PasswordWorker::Post Post()
    {
        return [this](std::function<void()> call) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(std::move(call));
        };
    }
    // Waits for the next result and runs it; false when none came.
    bool RunNext()
    {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < guard) {
            std::function<void()> call;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_calls.empty()) {
                    call = std::move(m_calls.front());
                    m_calls.pop_front();
                }
            }
            if (call) {
                call();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Runs what has come, without waiting.
    void RunReady()
    {
        std::deque<std::function<void()>> calls;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            calls.swap(m_calls);
        }
        for (auto& call : calls) {
            call();
        }
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};

// What the parts of the steps did, from the GUI thread and the worker.
class Journal {
public:
    void Note(const std::string& what)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(what);
    }
    std::vector<std::string> Noted()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

TEST(PasswordWorkerTest, StepsRunInOrderAndNothingRunsAfterClose)
{
    ManualGui gui;
    Journal journal;
    const auto note = [&journal](const std::string& what) { journal.Note(what); };
    const auto noted = [&journal] { return journal.Noted(); };
    // Each step's work waits for its gate, so the test sees the worker between the parts.
    std::promise<void> gateA;
    std::promise<void> gateC;
    std::shared_future<void> openA = gateA.get_future().share();
    std::shared_future<void> openC = gateC.get_future().share();
    auto worker = std::make_unique<Users::PasswordWorker>(gui.Post());
    const auto offloaded = [&](const std::string& name, std::shared_future<void> gate) {
        return [&, name, gate]() -> Users::PasswordWorker::Offload {
            note(name + " start");
            return {[&, name, gate] {
                        gate.wait();
                        note(name + " work");
                    },
                    [&, name] { note(name + " end"); }};
        };
    };
    worker->Queue(offloaded("a", openA));
    // Queued while "a" runs: its GUI part waits for the end of "a".
    worker->Queue([&]() -> Users::PasswordWorker::Offload {
        note("b start");
        return {{}, [&] { note("b end"); }};
    });
    // "c" tells when the worker has taken it: a Close before that would rightly drop it unrun.
    std::promise<void> enteredC;
    std::future<void> cTaken = enteredC.get_future();
    worker->Queue([&]() -> Users::PasswordWorker::Offload {
        note("c start");
        return {[&] {
                    enteredC.set_value();
                    openC.wait();
                    note("c work");
                },
                [&] { note("c end"); }};
    });
    EXPECT_EQ(noted(), std::vector<std::string>{"a start"});
    EXPECT_EQ(worker->Pending(), 3u);
    gateA.set_value();
    ASSERT_TRUE(gui.RunNext());
    EXPECT_EQ(noted(), (std::vector<std::string>{"a start", "a work", "a end", "b start", "b end", "c start"}));

    // Closed while "c" works: its result part never runs, and later steps are refused.
    cTaken.wait();
    gateC.set_value();
    worker->Close();
    EXPECT_TRUE(worker->IsClosed());
    worker->Queue(offloaded("d", openC));
    gui.RunReady();
    EXPECT_EQ(noted().back(), "c work");
    EXPECT_EQ(worker->Pending(), 0u);
}

// A result part that continues its step with more work: the steps after it wait for that work's
// result part too.
TEST(PasswordWorkerTest, AContinuedStepHoldsTheStepsAfterItUntilItsLastPart)
{
    ManualGui gui;
    Journal journal;
    const auto note = [&journal](const std::string& what) { journal.Note(what); };
    const auto noted = [&journal] { return journal.Noted(); };
    // The continued work waits for its gate, so the test sees the step between its parts.
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    Users::PasswordWorker worker(gui.Post());
    worker.Queue([&]() -> Users::PasswordWorker::Offload {
        return {[&] { note("a hash"); },
                [&] {
                    note("a applied");
                    worker.Continue({[&] {
                                         open.wait();
                                         note("a files");
                                     },
                                     [&] { note("a end"); }});
                }};
    });
    worker.Queue([&]() -> Users::PasswordWorker::Offload {
        note("b start");
        return {{}, {}};
    });
    ASSERT_TRUE(gui.RunNext());
    EXPECT_EQ(noted(), (std::vector<std::string>{"a hash", "a applied"}));
    EXPECT_EQ(worker.Pending(), 2u);
    gate.set_value();
    ASSERT_TRUE(gui.RunNext());
    EXPECT_EQ(noted(), (std::vector<std::string>{"a hash", "a applied", "a files", "a end", "b start"}));
    EXPECT_EQ(worker.Pending(), 0u);
}

// A Close right after a result part continued its step (user management going while a password
// change's files wait for the worker): the continued work still runs, told by Abandoned to begin
// no writes, and its result part never runs.
TEST(PasswordWorkerTest, ACloseLetsTheContinuedWorkEndAndRunsNoResultPart)
{
    for (int round = 0; round < 20; ++round) {
        ManualGui gui;
        Journal journal;
        Users::PasswordWorker worker(gui.Post());
        // The continued work waits until the close has begun.
        std::promise<void> gate;
        std::shared_future<void> open = gate.get_future().share();
        worker.Queue([&]() -> Users::PasswordWorker::Offload {
            return {[&] { journal.Note("hash"); },
                    [&] {
                        worker.Continue({[&, open] {
                                             open.wait();
                                             journal.Note(worker.Abandoned() ? "files left out" : "files written");
                                         },
                                         [&] { journal.Note("end"); }});
                    }};
        });
        ASSERT_TRUE(gui.RunNext());
        std::thread opener([&worker, &gate] {
            while (!worker.Abandoned()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            gate.set_value();
        });
        worker.Close();
        opener.join();
        gui.RunReady();
        EXPECT_EQ(journal.Noted(), (std::vector<std::string>{"hash", "files left out"})) << "round " << round;
    }
}

// A close drains the worker: the steps it ends (a confirmed change) run whole, their result parts
// called from the drain (nothing runs the GUI queue meanwhile); a login running ahead of them and
// one queued are dropped unanswered.
TEST(PasswordWorkerTest, ADrainEndsTheConfirmedStepsAndDropsTheOthers)
{
    ManualGui gui;
    Journal journal;
    const auto note = [&journal](const std::string& what) { journal.Note(what); };
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    Users::PasswordWorker worker(gui.Post());
    worker.Queue([&]() -> Users::PasswordWorker::Offload {
        note("login start");
        return {[&, open] {
                    open.wait();
                    note("login work");
                },
                [&] { note("login end"); }};
    });
    worker.Queue(
        [&]() -> Users::PasswordWorker::Offload {
            note("change start");
            return {[&] { note("change hash"); },
                    [&] {
                        note("change applied");
                        worker.Continue({[&] { note("change files"); }, [&] { note("change end"); }});
                    }};
        },
        Users::PasswordWorker::AtClose::Ended);
    worker.Queue([&]() -> Users::PasswordWorker::Offload {
        note("later login start");
        return {};
    });
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.set_value();
    });
    worker.Drain(std::chrono::steady_clock::now() + std::chrono::seconds(30));
    opener.join();
    EXPECT_TRUE(worker.IsClosed());
    EXPECT_EQ(journal.Noted(), (std::vector<std::string>{"login start", "login work", "change start", "change hash",
                                                         "change applied", "change files", "change end"}));
    gui.RunReady();
    EXPECT_EQ(journal.Noted().size(), 7u) << "a posted result part ran after the close";
}

// Past its deadline a drain waits no more for a confirmed step that has not reached its files
// (the hash is dropped with its result part), and work continued for files that has not begun
// them is told so (Abandoned) and its result part still runs, so memory follows the files.
TEST(PasswordWorkerTest, PastItsDeadlineADrainLeavesOutWhatHasNotReachedTheFiles)
{
    struct Case {
        const char* name;
        bool gateTheHash;
        std::vector<std::string> noted;
    };
    const Case cases[] = {
        {"a hash still running", true, {"hash"}},
        {"files not begun", false, {"hash", "applied", "files abandoned", "end"}},
    };
    for (const Case& c : cases) {
        ManualGui gui;
        Journal journal;
        std::promise<void> gate;
        std::shared_future<void> open = gate.get_future().share();
        Users::PasswordWorker worker(gui.Post());
        const auto wait = [&](bool here) {
            if (here) {
                open.wait();
            }
        };
        worker.Queue(
            [&]() -> Users::PasswordWorker::Offload {
                return {[&] {
                            wait(c.gateTheHash);
                            journal.Note("hash");
                        },
                        [&] {
                            journal.Note("applied");
                            worker.Continue({[&] {
                                                 wait(!c.gateTheHash);
                                                 journal.Note(worker.Abandoned() ? "files abandoned" : "files");
                                             },
                                             [&] { journal.Note("end"); }});
                        }};
            },
            Users::PasswordWorker::AtClose::Ended);
        std::thread opener([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            gate.set_value();
        });
        worker.Drain(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        opener.join();
        gui.RunReady();
        EXPECT_EQ(journal.Noted(), c.noted) << c.name;
    }
}

class PasswordStepsFixture : public UsersFixture {
protected:
    // Starts a login and keeps its answer.
    void StartLogin(const std::string& name, std::string password, std::optional<bool>& answer)
    {
        users->Login(name, password, [&answer](bool result) { answer = result; });
        EXPECT_TRUE(password.empty()) << "the caller's password is wiped at once";
    }
};

TEST_F(PasswordStepsFixture, LoginsAskedForTogetherActInTheirOrder)
{
    Start();
    std::optional<bool> answers[4];
    for (int i = 0; i < 3; ++i) {
        StartLogin("x", "wrong-one", answers[i]);
    }
    // The right password comes fourth: the three failures before it have locked "x" by then.
    StartLogin("x", "x-secret", answers[3]);
    EXPECT_FALSE(answers[0].has_value()) << "the hash ran on the GUI thread";
    RunGuiUntil([&] { return answers[3].has_value(); });
    for (const auto& answer : answers) {
        EXPECT_EQ(answer, std::optional<bool>(false));
    }
    EXPECT_TRUE(users->FindUser("x")->locked);
    EXPECT_FALSE(users->HasActiveUser());
    EXPECT_EQ(LastText(), "User 'x' is locked");
}

TEST_F(PasswordStepsFixture, ALogoutMeanwhileRefusesTheLoginSilently)
{
    Start();
    std::optional<bool> answer;
    StartLogin("x", "x-secret", answer);
    Forget();
    users->Logout(true, false);
    Settle();
    EXPECT_EQ(answer, std::optional<bool>(false));
    EXPECT_FALSE(users->HasActiveUser());
    EXPECT_TRUE(messages->texts.empty()) << LastText();
    EXPECT_EQ(users->FindUser("x")->failedLogins, 0) << "a cancelled login is no failure";
    // A login asked for after the logout holds.
    EXPECT_TRUE(Login("x", "x-secret"));
}

TEST_F(PasswordStepsFixture, UserManagementGoingMeanwhileEndsTheStepsUnanswered)
{
    Start();
    std::optional<bool> login;
    std::optional<bool> change;
    StartLogin("admin", "admin-secret", login);
    std::string password = "changed-pw";
    users->ChangePassword("x", password, true, [&change](bool result) { change = result; });
    users.reset();
    GuiCallQueue::Instance().RunAll();
    EXPECT_FALSE(login.has_value());
    EXPECT_FALSE(change.has_value());
    // The files hold what was there before.
    Start();
    EXPECT_TRUE(Login("x", "x-secret"));
}

// The flushes of a password change's files do not hold the GUI thread: the change answers in a
// later pass than the one that made it, once its files are written; a lock made on the GUI thread
// in between is written after it (or holds it), and the files keep both.
TEST_F(PasswordStepsFixture, AChangeAnswersOnceItsFilesAreWrittenOffTheGuiThread)
{
    ManualGui gui;
    postToGui = gui.Post();
    Start();
    std::optional<bool> answer;
    std::string password = "changed-pw";
    users->ChangePassword("x", password, true, [&answer](bool result) { answer = result; });
    ASSERT_TRUE(gui.RunNext());
    EXPECT_FALSE(answer.has_value()) << "the files were written in the pass that made the change";
    EXPECT_TRUE(Users::CheckPasswordHash(users->FindUser("x")->hash, "changed-pw"));
    EXPECT_TRUE(users->LockUser("olduser", true));
    ASSERT_TRUE(gui.RunNext());
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_EQ(log.events.back(), "<Change Password> x");

    Start();
    ASSERT_NE(users->FindUser("x"), nullptr);
    EXPECT_TRUE(Users::CheckPasswordHash(users->FindUser("x")->hash, "changed-pw"));
    EXPECT_TRUE(users->FindUser("x")->passwordChanged);
    EXPECT_TRUE(users->FindUser("olduser")->locked);
    users.reset();
}

TEST_F(PasswordStepsFixture, AChangeRunsItsScriptOnlyWhenItSucceeds)
{
    std::vector<uint16_t> ranScripts;
    Start();
    // The environment of this test runs scripts into a list.
    Users::UserProject project;
    project.settings = &settings;
    project.groups = &groups;
    project.dynamicPasswords = &dynamic;
    project.dataPath = DataPath().string();
    project.keyPath = KeyPath().string();
    Users::UserEnvironment env;
    env.verifierTexts.texts = {kText0, kText1};
    env.today = [this] { return today; };
    env.runScript = [&ranScripts](uint16_t script) { ranScripts.push_back(script); };
    users.reset();
    users = std::make_unique<Users::UserManagement>(project, env);

    users->SetScriptAfterPasswordChange(12);
    EXPECT_FALSE(Change("x", "short"));
    EXPECT_TRUE(ranScripts.empty()) << "a refused change runs nothing";
    EXPECT_TRUE(Change("x", "another-pw")) << LastText();
    EXPECT_TRUE(ranScripts.empty()) << "the refused change used the script up";
    users->SetScriptAfterPasswordChange(13);
    EXPECT_TRUE(Change("x", "third-pw-3")) << LastText();
    EXPECT_EQ(ranScripts, std::vector<uint16_t>{13});
    EXPECT_EQ(users->TakeScriptAfterPasswordChange(), 0xFFFF);
}

// The operator's OK and then a close, with the worker held at each stage of the change's files:
// within the close's bound the change ends whole (files, message, log line, script); past it, a
// change whose files have not begun is left out whole (files and memory as before, the operator
// told). The busy sign stands from the OK until the change has ended.
TEST_F(PasswordStepsFixture, ACloseEndsAConfirmedChangeWholeOrLeavesItOutWhole)
{
    using Stage = Users::PasswordChangeStages::Stage;
    struct Case {
        const char* name;
        Stage heldAt;
        std::chrono::milliseconds bound;
        bool made;
    };
    const Case cases[] = {
        {"held before the files", Stage::BeforeFiles, std::chrono::seconds(30), true},
        {"held between the files", Stage::BetweenFiles, std::chrono::seconds(30), true},
        {"held after the files", Stage::AfterFiles, std::chrono::seconds(30), true},
        {"held before the files past the bound", Stage::BeforeFiles, std::chrono::milliseconds(50), false},
    };
    Rnd::LoadingAnimation busy(800, 480);
    Rnd::LoadingAnimation* const previous = Rnd::LoadingAnimation::Slot::Install(&busy);
    for (const Case& c : cases) {
        std::filesystem::remove(KeyPath());
        std::filesystem::remove(DataPath());
        Start();
        Forget();
        scripts.clear();
        const std::string keysBefore = ReadFile(KeyPath());
        const std::string dataBefore = ReadFile(DataPath());
        std::optional<bool> answer;
        {
            TestSupport::PasswordStageHold hold(c.heldAt);
            users->SetScriptAfterPasswordChange(12);
            std::string password = "changed-pw";
            users->ChangePassword("x", password, true, [&answer](bool result) { answer = result; });
            RunGuiUntil([&hold] { return hold.IsHeld(); });
            ASSERT_TRUE(hold.IsHeld()) << c.name;
            EXPECT_EQ(busy.GetUserCount(), 1) << c.name;
            hold.ReleaseAfter(std::chrono::milliseconds(300));
            users->Worker().Drain(std::chrono::steady_clock::now() + c.bound);
        }
        EXPECT_EQ(answer, c.made) << c.name;
        EXPECT_EQ(busy.GetUserCount(), 0) << c.name;
        EXPECT_EQ(users->Worker().Pending(), 0u) << c.name;
        EXPECT_EQ(Users::CheckPasswordHash(users->FindUser("x")->hash, "changed-pw"), c.made) << c.name;
        if (c.made) {
            EXPECT_EQ(log.events, std::vector<std::string>{"<Change Password> x"}) << c.name;
            EXPECT_EQ(scripts, std::vector<uint16_t>{12}) << c.name;
            EXPECT_EQ(LastText(), "Successfully changed password of user 'x'") << c.name;
        } else {
            EXPECT_TRUE(log.events.empty()) << c.name;
            EXPECT_TRUE(scripts.empty()) << c.name;
            EXPECT_EQ(LastText(), "Cannot write to user data file") << c.name;
            EXPECT_EQ(ReadFile(KeyPath()), keysBefore) << c.name;
            EXPECT_EQ(ReadFile(DataPath()), dataBefore) << c.name;
        }
        Start();
        EXPECT_TRUE(Login("x", c.made ? "changed-pw" : "x-secret")) << c.name;
    }
    Rnd::LoadingAnimation::Slot::Remove(&busy, previous);
    // The box's updates asked for meanwhile: no GUI loop runs them here.
    CGUICommandHandler::GetInstance().Clear();
}

} // namespace
} // namespace UsersTest
