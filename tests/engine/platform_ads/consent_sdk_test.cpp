/*
 * Drives the consent SDK by calling update with small time steps and checks when adverts are
 * allowed. The Launch helper chains the two steps, information update and then form, and appends
 * each outcome to a log text, so one string comparison checks both the results and their order.
 * Callbacks arrive from update, so a test has to run some updates before it looks at the log. The
 * stored answer lives in a file that two Launch objects can open one after the other, which is how
 * a restart is played out.
 */
#include "engine/platform/consent_sdk.h"
#include "tests/common/fresh_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path temp_dir(const std::string& name) {
    return test_support::FreshFolder("consent_" + name);
}

// One launch of the SDK: update, then the form if required; records how each step ended.
struct Launch {
    // The callbacks registered in the constructor capture this, so a Launch must stay where it was
    // built and not be copied or moved.
    eng::ConsentSdk sdk;
    std::string log;
    Launch(const fs::path& file, bool required = true) : sdk(eng::ConsentConfig{required, 0.1}, file) {
        sdk.request_info_update({}, [this](const std::optional<std::string>& e) {
            log += e ? "update-error;" : "updated;";
            // After a failed update the form is not requested, so the log ends at "update-error;"
            // with no form entry.
            if (e) return;
            sdk.load_and_show_form_if_required(
                [this](const std::optional<std::string>& fe) { log += fe ? "form-error;" : "form-done;"; });
        });
    }
    // Steps the SDK at 60 frames per second: run(0.3) makes about 18 updates and run(0.05) about
    // 3. Any positive time gives at least one update, which is enough to deliver a waiting
    // callback.
    void run(double s) {
        for (double t = 0; t < s; t += 1.0 / 60) sdk.update(1.0 / 60);
    }
};

class ConsentSdkTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so this initialiser runs while the test's
    // name is already known and gives each test its own folder.
    fs::path file_ =
        temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name()) / "consent.json";
};

TEST_F(ConsentSdkTest, AnswerPersistsAcrossARestartOfTheSdk) {
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        // Both passes use the same path. Without the removal, the second pass would find the
        // answer of the first and no form would come up.
        fs::remove(file_);
        {
            Launch first(file_);
            first.run(0.3);
            EXPECT_EQ(first.log, "updated;");  // waiting on the form
            ASSERT_TRUE(first.sdk.form_visible());
            EXPECT_FALSE(first.sdk.can_request_ads());
            ASSERT_TRUE(first.sdk.answer_form(accept));
            EXPECT_EQ(first.log, "updated;");  // done is delivered by the next update
            first.run(0.05);
            EXPECT_EQ(first.log, "updated;form-done;");
            // Either answer allows adverts; only an accept allows personalised ones.
            EXPECT_TRUE(first.sdk.can_request_ads());
            EXPECT_EQ(first.sdk.personalised_ads(), accept);
        }
        // Nobody answers a form in this launch, so "form-done;" can only come from the stored
        // answer.
        Launch second(file_);
        second.run(0.3);
        EXPECT_EQ(second.log, "updated;form-done;");  // no form again
        EXPECT_FALSE(second.sdk.form_visible());
        EXPECT_EQ(second.sdk.status(), eng::ConsentStatus::Obtained);
        EXPECT_TRUE(second.sdk.can_request_ads());
        EXPECT_EQ(second.sdk.personalised_ads(), accept);
    }
}

TEST_F(ConsentSdkTest, PrivacyOptionsAskAgainAndTheNewAnswerIsKept) {
    fs::remove(file_);
    {
        Launch l(file_);
        std::string privacy;
        auto ask = [&] {
            l.sdk.show_privacy_options_form(
                [&](const std::optional<std::string>& e) { privacy += e ? "error: " + *e + ";" : "done;"; });
        };
        ask();  // before the information update: refused
        // A step of zero seconds is enough to deliver the refusal, while the information update
        // that Launch requested is still under way.
        l.sdk.update(0);
        EXPECT_EQ(privacy, "error: the consent information is not up to date;");
        l.run(0.3);
        ASSERT_TRUE(l.sdk.answer_form(true));
        l.run(0.05);
        EXPECT_TRUE(l.sdk.personalised_ads());
        privacy.clear();
        ask();
        l.run(0.05);
        ASSERT_TRUE(l.sdk.form_visible()) << "the form is shown again though an answer is stored";
        // The first ask is still waiting for its answer here. The error therefore belongs to this
        // second ask, and the "done;" after answer_form(false) belongs to the first.
        ask();  // a second ask while it is up
        l.run(0.05);
        EXPECT_EQ(privacy, "error: a consent form is already on screen;");
        ASSERT_TRUE(l.sdk.answer_form(false));
        l.run(0.05);
        EXPECT_EQ(privacy, "error: a consent form is already on screen;done;");
        EXPECT_FALSE(l.sdk.form_visible());
        EXPECT_TRUE(l.sdk.can_request_ads());
        EXPECT_FALSE(l.sdk.personalised_ads());
    }
    Launch next(file_);  // the replaced answer is the one kept
    next.run(0.3);
    EXPECT_EQ(next.sdk.answer(), false);
    EXPECT_FALSE(next.sdk.form_visible());
}

TEST_F(ConsentSdkTest, NotRequiredAllowsAdvertsWithoutAForm) {
    Launch l(file_, false);
    l.run(0.3);
    EXPECT_EQ(l.log, "updated;form-done;");
    EXPECT_TRUE(l.sdk.can_request_ads());
    EXPECT_TRUE(l.sdk.personalised_ads());
    EXPECT_FALSE(l.sdk.answer_form(true));  // no form to answer
}

TEST_F(ConsentSdkTest, ForcedErrorsEndTheStepWithTheError) {
    {
        // Uses the SDK directly, because Launch requests the update in its constructor, before a
        // test could force an error.
        eng::ConsentSdk sdk(eng::ConsentConfig{true, 0}, file_);
        sdk.force_update_error("offline");
        // Stays empty if the callback never runs and becomes "none" if it runs without an error,
        // so neither can pass for "offline".
        std::optional<std::string> got;
        sdk.request_info_update({}, [&](const std::optional<std::string>& e) { got = e.value_or("none"); });
        sdk.update(0);
        EXPECT_EQ(got, "offline");
        EXPECT_FALSE(sdk.can_request_ads());
    }
    Launch l(file_);
    l.sdk.force_form_error("form broke");
    l.run(0.3);
    EXPECT_EQ(l.log, "updated;form-error;");
    EXPECT_FALSE(l.sdk.form_visible());
}

TEST_F(ConsentSdkTest, UnreadableAnswerFileIsSetAsideAndTheFormAskedAgain) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the SDK opens it.
    std::ofstream(file_) << "{ not json";
    Launch l(file_);
    l.run(0.3);
    EXPECT_TRUE(l.sdk.form_visible());
    EXPECT_TRUE(fs::exists(fs::path(file_.string() + ".bad")));
    EXPECT_FALSE(fs::exists(file_));
}

}  // namespace
