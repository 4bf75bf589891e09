// The consent component's stand-in: where consent is asked, the dialog with accept and decline, the
// stored answer, and every scripted failure.
#include <optional>

#include "engine/sdk/ConsentForm.h"
#include "engine/sdk/ConsentInformation.h"
#include "engine/sdk/SdkOverlay.h"
#include "tests/sdk/SdkTestSupport.h"

namespace sdktest {
namespace {

using namespace engine::sdk;

// Walks the consent flow in the order it requires: update the information, load a form, show it,
// then read the status. UpdateWith and LoadForm each start one asynchronous step, run the frame in
// which it answers and return the result, so the tests read as plain sequences. The outcome
// depends on the debug geography, the scripted device geography, the age flag and the answer kept
// in PlayerPrefs. Script() injects an error into one step at a time.
class ConsentTest : public SdkTest {
protected:
    // Updates the consent information and waits for the answer.
    std::optional<FormError> UpdateWith(DebugGeography geography, bool underAge = false) {
        // An empty result means the update succeeded. The callback refers to locals of this
        // function, so the frame must run before it returns.
        ConsentRequestParameters p;
        p.tagForUnderAgeOfConsent = underAge;
        p.debugSettings.debugGeography = geography;
        p.debugSettings.testDeviceHashedIds = {"TEST-DEVICE"};
        bool answered = false;
        std::optional<FormError> error;
        ConsentInformation::Update(p, [&](std::optional<FormError> e) {
            answered = true;
            error = e;
        });
        // An answer inside the call would be a failure: callers may rely on Update returning
        // first.
        EXPECT_FALSE(answered);
        Frames(1);
        EXPECT_TRUE(answered);
        return error;
    }
    // Returns null when no form was delivered. The error is optional to ask for; when it is, it is
    // overwritten on each call, with an empty value on success, so one variable can be reused
    // without keeping an old error.
    std::shared_ptr<ConsentForm> LoadForm(std::optional<FormError>* error = nullptr) {
        std::shared_ptr<ConsentForm> form;
        std::optional<FormError> e;
        ConsentForm::Load([&](std::shared_ptr<ConsentForm> f, std::optional<FormError> err) {
            form = std::move(f);
            e = err;
        });
        Frames(1);
        if (error)
            *error = e;
        return form;
    }
};

TEST_F(ConsentTest, StatusFollowsTheGeographyTheAgeAndTheStoredAnswer) {
    struct Case {
        const char* name;
        // The geography requested through the debug settings. It overrides the device's own unless
        // it is Disabled, and the first four rows set the two to opposites to prove it: asked
        // NotEEA on a device in the EEA gives NotRequired.
        DebugGeography asked;
        DebugGeography device;
        bool underAge;
        int storedAnswer;  // 0 none, 1 accepted, 2 declined
        ConsentStatus status;
        bool formAvailable;
    };
    // An earlier answer, whether yes or no, turns Required into Obtained but keeps the form
    // available, so a user can still change their mind. The under-age flag outweighs the EEA and
    // gives NotRequired without a form.
    const Case cases[] = {
        {"EEA, first launch", DebugGeography::EEA, DebugGeography::NotEEA, false, 0, ConsentStatus::Required, true},
        {"EEA, accepted before", DebugGeography::EEA, DebugGeography::NotEEA, false, 1, ConsentStatus::Obtained, true},
        {"EEA, declined before", DebugGeography::EEA, DebugGeography::NotEEA, false, 2, ConsentStatus::Obtained, true},
        {"outside the EEA", DebugGeography::NotEEA, DebugGeography::EEA, false, 0, ConsentStatus::NotRequired, false},
        {"no debug, device in the EEA", DebugGeography::Disabled, DebugGeography::EEA, false, 0,
         ConsentStatus::Required, true},
        {"no debug, device outside", DebugGeography::Disabled, DebugGeography::NotEEA, false, 0,
         ConsentStatus::NotRequired, false},
        {"under the age of consent", DebugGeography::EEA, DebugGeography::NotEEA, true, 0, ConsentStatus::NotRequired,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the answer straight to the stored key, as if left by an earlier launch; 0 counts
        // as no answer. It is written for each row, so no row inherits the previous one's.
        engine::PlayerPrefs::SetInt(ConsentInformation::kAnswerKey, c.storedAnswer);
        Script().deviceGeography = c.device;
        EXPECT_EQ(UpdateWith(c.asked, c.underAge), std::nullopt);
        EXPECT_EQ(ConsentInformation::GetConsentStatus(), c.status);
        EXPECT_EQ(ConsentInformation::IsConsentFormAvailable(), c.formAvailable);
    }
}

TEST_F(ConsentTest, TheDialogsButtonsStoreTheAnswerAndDismissTheFormAFrameLater) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "decline");
        // Drops the answer stored by the previous pass; without it the decline pass would start as
        // Obtained instead of Required.
        ConsentInformation::Reset();
        ASSERT_EQ(UpdateWith(DebugGeography::EEA), std::nullopt);
        auto form = LoadForm();
        ASSERT_NE(form, nullptr);
        int dismissed = 0;
        std::optional<FormError> error;
        form->Show([&](std::optional<FormError> e) {
            ++dismissed;
            error = e;
        });
        // Show alone does not change the status; it stays Required until a button is pressed.
        EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required) << "not answered yet";
        Frames(1);
        ASSERT_TRUE(Shown("SDK Overlay/Dialog/Box/Accept"));
        EXPECT_EQ(runtime_->overlay().dialogTitle(), "Your privacy, your call");
        Click(accept ? "SDK Overlay/Dialog/Box/Accept" : "SDK Overlay/Dialog/Box/Decline");
        EXPECT_EQ(dismissed, 0) << "a frame after the answer";
        Frames(1);
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(error, std::nullopt);
        EXPECT_FALSE(Shown("SDK Overlay/Dialog"));
        // The stored value is 1 for accept and 2 for decline, while the status is Obtained for
        // both. Obtained therefore means that the user has answered, not that they agreed; the
        // choice itself is in the stored value.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(ConsentInformation::kAnswerKey), accept ? 1 : 2);
        EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
    }
}

TEST_F(ConsentTest, ScriptedFailuresAndAFormThatIsNotThereAreReportedAsErrors) {
    std::optional<FormError> error;
    // This has to come before any update in the test, since it checks that a form cannot be loaded
    // without one.
    EXPECT_EQ(LoadForm(&error), nullptr) << "no information update yet";
    EXPECT_TRUE(error.has_value());

    Script().consentUpdateError = FormError{7, "network down"};
    auto updateError = UpdateWith(DebugGeography::EEA);
    ASSERT_TRUE(updateError.has_value());
    EXPECT_EQ(updateError->Message, "network down");
    Script().consentUpdateError.reset();

    // The update itself succeeds here. The failure only appears at the load, because this
    // geography has no form to offer.
    ASSERT_EQ(UpdateWith(DebugGeography::NotEEA), std::nullopt);
    EXPECT_EQ(LoadForm(&error), nullptr) << "outside the EEA there is no form";
    EXPECT_TRUE(error.has_value());

    // Back to a geography that has a form, so the scripted load error is the only remaining reason
    // for a null result.
    ASSERT_EQ(UpdateWith(DebugGeography::EEA), std::nullopt);
    Script().consentFormLoadError = FormError{8, "form broken"};
    EXPECT_EQ(LoadForm(&error), nullptr);
    EXPECT_EQ(error->Message, "form broken");
    Script().consentFormLoadError.reset();

    auto form = LoadForm();
    ASSERT_NE(form, nullptr);
    // Set after the form has loaded, so that it strikes at Show. The error reaches the same
    // callback that reports a dismissal, so that callback must check its argument before treating
    // the form as answered.
    Script().consentFormShowError = FormError{9, "cannot show"};
    std::optional<FormError> shown;
    form->Show([&](std::optional<FormError> e) { shown = e; });
    Frames(1);
    EXPECT_FALSE(runtime_->overlay().dialogVisible()) << "a form that fails to show draws nothing";
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->Message, "cannot show");
}

}  // namespace
}  // namespace sdktest
