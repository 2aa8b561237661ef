// A table file survives the process being killed at any instant while it saves entries: the
// file always parses and holds every save that returned.

#include "tests/recipes/RecipeFixture.h"

#include <csignal>
#include <random>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace RecipeTest;
using RecipeCrash = RecipeFixture;

// Entries the child saves into, by save number (entry 2 is protected).
constexpr std::int32_t kEntries[] = {0, 1, 3, 4};

TEST_F(RecipeCrash, EverySaveThatReturnedSurvivesAKill)
{
    WriteRecipe(BatchReference(), BatchRows());
    std::mt19937 random(41);
    std::size_t saved = 0;
    for (int round = 0; round < 4; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            auto manager = MakeManager({BatchDefinition()});
            for (std::int32_t k = 1000 * (round + 1);; ++k) {
                Tag(kSpeed).SetFromInt32(k);
                if (manager->SaveEntry(0, static_cast<std::uint16_t>(kEntries[k % 4])) &&
                    write(pipeEnds[1], &k, sizeof k) != static_cast<ssize_t>(sizeof k)) {
                    _exit(2);
                }
            }
        }
        close(pipeEnds[1]);
        // The kill comes at a random instant after the first save returned, however slowly a
        // loaded machine starts the child.
        std::map<std::int32_t, std::int32_t> returned;
        std::int32_t k = 0;
        if (read(pipeEnds[0], &k, sizeof k) == static_cast<ssize_t>(sizeof k)) {
            returned[kEntries[k % 4]] = k;
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 300000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(pipeEnds[0], &k, sizeof k) == static_cast<ssize_t>(sizeof k)) {
            returned[kEntries[k % 4]] = k;
        }
        close(pipeEnds[0]);
        saved += returned.size();

        const std::size_t before = messages.Texts().size();
        auto manager = MakeManager({BatchDefinition()});
        Recipes::Recipe* recipe = manager->AcquireRecipe(0);
        ASSERT_EQ(recipe->GetEntryCount(), 5u) << "round " << round;
        EXPECT_EQ(messages.Texts().size(), before) << "round " << round << ": the file parses";
        for (const auto& [entry, last] : returned) {
            ASSERT_TRUE(manager->LoadEntry(0, static_cast<std::uint16_t>(entry)));
            const std::int32_t stored = Tag(kSpeed).AsInt32();
            // A save that was under way when the kill came may have landed too: never an older one.
            EXPECT_GE(stored, last) << "round " << round << " entry " << entry;
            EXPECT_EQ(kEntries[stored % 4], entry) << "round " << round;
        }
        manager->ReleaseRecipe(0);
    }
    EXPECT_GT(saved, 0u) << "the child saved before it was killed";
}

} // namespace
