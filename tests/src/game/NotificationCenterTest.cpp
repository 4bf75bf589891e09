/*
 * Checks that a post on a notification center reaches the right observers in the right order, and
 * that the center's lists stay correct when observers leave, are destroyed or change during a
 * post. The observer components append a line to one shared list, Calls(), and the tests compare
 * that list with the expected sequence. A log capture shows what the center reported, since
 * unknown names are logged and not raised as errors. The shared list outlives each test, so the
 * fixture clears it before every one. Where a test destroys objects or loads a scene, a frame has
 * to run before the effect can be seen.
 */
#include "src/game/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/SceneManager.h"

namespace curbside {
namespace {

// A function-local static, because handlers inside components have no way to reach the fixture. It
// is made on the first call and lasts until the process ends.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Answers "LevelCompleted" without argument and "Scored" with the notification.
class Panel : public engine::Behaviour, public NotificationObserver {
public:
    // Tells several panels apart in the call list. It is set after the component exists, so it
    // reads "panel" until MakePanel changes it.
    std::string id = "panel";
    void LevelCompleted() { Calls().push_back(id + ".LevelCompleted"); }
    void Scored(const Notification& n) {
        // -1 stands for a post without data. With data, the key "points" must be there and hold an
        // int, otherwise at() or any_cast throws.
        int points = n.data ? std::any_cast<int>(n.data->at("points")) : -1;
        Calls().push_back(id + ".Scored " + std::to_string(points) + " from " +
                          (n.sender ? n.sender->name() : "?"));
    }
    // The center finds handlers by the names listed here, so a new handler needs its name added as
    // well as its method.
    NOTIFICATION_HANDLERS(Panel, LevelCompleted, Scored)
};

// Put on the same object as a Panel to show that a subscription covers the whole object and not
// just the component that was passed in.
class Sound : public engine::Behaviour, public NotificationObserver {
public:
    void LevelCompleted() { Calls().push_back("sound.LevelCompleted"); }
    NOTIFICATION_HANDLERS(Sound, LevelCompleted)
};

// Has a method of the right name but does not offer it: it must not be called.
class Bystander : public engine::Behaviour {
public:
    void LevelCompleted() { Calls().push_back("bystander.LevelCompleted"); }
};

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { Calls().clear(); }
    engine::Engine engine_{engine::EngineOptions{.headless = true}};
    // Declared after engine_, so it starts capturing once the engine is up and stops before the
    // engine goes down. Messages from engine start-up therefore cannot spoil the tests that demand
    // an empty log.
    engine::LogCapture log_;

    Panel* MakePanel(const std::string& id) {
        // The object gets the same name as the id. A sender is reported by its object's name, and
        // a call line by the id.
        auto* p = engine::GameObject::Create(id)->AddComponent<Panel>();
        p->id = id;
        return p;
    }
};

TEST_F(NotificationCenterTest, DefaultCenterIsMadeOnceOnItsOwnObject) {
    NotificationCenter* c = NotificationCenter::DefaultCenter();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject()->name(), "Default Notification Center");
    EXPECT_EQ(NotificationCenter::DefaultCenter(), c);
    // The second call above must have found the existing center; a second component would make
    // this 2.
    EXPECT_EQ(engine::FindObjectsOfType<NotificationCenter>().size(), 1u);
}

TEST_F(NotificationCenterTest, DeliversToEveryOfferingComponentOfTheObserverObject) {
    Panel* panel = MakePanel("panel");
    // The object now carries Panel, Bystander and Sound in this order. The expected calls keep
    // that order and leave out the middle one.
    panel->gameObject()->AddComponent<Bystander>();
    panel->gameObject()->AddComponent<Sound>();
    Panel* other = MakePanel("other");
    auto* c = NotificationCenter::DefaultCenter();
    c->AddObserver(panel, "LevelCompleted");
    c->AddObserver(panel, "LevelCompleted");  // a second subscription is ignored
    // This subscription names panel as its third argument, and panel is also the sender of the
    // post below.
    c->AddObserver(other, "LevelCompleted", panel);

    c->PostNotification(panel, "LevelCompleted");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"panel.LevelCompleted", "sound.LevelCompleted",
                                                 "other.LevelCompleted"}));
    // The list counts subscriptions, not calls: two entries led to three calls, because the
    // panel's entry reached both Panel and Sound.
    EXPECT_EQ(c->notifications.at("LevelCompleted").size(), 2u);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(NotificationCenterTest, HandlerWithArgumentGetsSenderAndData) {
    Panel* panel = MakePanel("panel");
    auto* c = NotificationCenter::DefaultCenter();
    c->AddObserver(panel, "Scored");
    // The center itself is the sender, so the reported name is that of its own object. The literal
    // 42 is an int, which is the type Scored casts to.
    c->PostNotification(c, "Scored", NotificationData{{"points", 42}});
    c->PostNotification(c, "Scored");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"panel.Scored 42 from Default Notification Center",
                                                 "panel.Scored -1 from Default Notification Center"}));
}

TEST_F(NotificationCenterTest, ObserverWithoutHandlerIsSkippedSilently) {
    auto* bystander = engine::GameObject::Create("b")->AddComponent<Bystander>();
    auto* c = NotificationCenter::DefaultCenter();
    c->AddObserver(bystander, "LevelCompleted");
    // A null sender is allowed. The name has a list, so nothing is logged, although no component
    // on the observer's object offers the handler.
    c->PostNotification(nullptr, "LevelCompleted");
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(NotificationCenterTest, EmptyAndUnknownNamesAreLoggedAsInformation) {
    Panel* panel = MakePanel("panel");
    auto* c = NotificationCenter::DefaultCenter();
    c->AddObserver(panel, "");
    c->PostNotification(panel, "");
    c->PostNotification(panel, "NeverSubscribed");
    // Neither the empty name nor the post to an unknown one may leave an entry. A lookup with
    // operator[] in the center would add "NeverSubscribed" here.
    EXPECT_TRUE(c->notifications.empty());
    EXPECT_EQ(log_.infos(),
              (std::vector<std::string>{"Null name specified for notification in AddObserver.",
                                        "Null name sent to PostNotification.",
                                        "Notify list not found in PostNotification: NeverSubscribed"}));
    EXPECT_TRUE(log_.errors().empty());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(NotificationCenterTest, DestroyedObserversArePrunedOnTheNextPostAndTheNameStays) {
    Panel* gone = MakePanel("gone");
    Panel* stays = MakePanel("stays");
    auto* c = NotificationCenter::DefaultCenter();
    c->AddObserver(gone, "LevelCompleted");
    c->AddObserver(stays, "LevelCompleted");
    engine::Destroy(gone->gameObject());
    // The frame lets the destruction take effect. The center is not told about it and keeps the
    // dead entry.
    engine_.RunFrames(1);
    ASSERT_EQ(c->notifications.at("LevelCompleted").size(), 2u);  // still listed until the next post

    // This post skips the dead observer and removes its entry, so the list shrinks from two to
    // one.
    c->PostNotification(nullptr, "LevelCompleted");
    EXPECT_EQ(Calls(), std::vector<std::string>{"stays.LevelCompleted"});
    EXPECT_EQ(c->notifications.at("LevelCompleted").size(), 1u);

    engine::Destroy(stays->gameObject());
    engine_.RunFrames(1);
    c->PostNotification(nullptr, "LevelCompleted");
    // Pruning leaves an empty list under the name, whereas RemoveObserver drops the name with its
    // last observer. Later posts show the difference: the first case is silent, the second is
    // logged.
    ASSERT_TRUE(c->notifications.contains("LevelCompleted"));
    EXPECT_TRUE(c->notifications.at("LevelCompleted").empty());
    EXPECT_TRUE(log_.lines().empty());  // an empty list is not "not found"
}

TEST_F(NotificationCenterTest, RemovingTheLastObserverDropsTheName) {
    Panel* a = MakePanel("a");
    Panel* b = MakePanel("b");
    auto* c = NotificationCenter::DefaultCenter();
    c->AddObserver(a, "LevelCompleted");
    c->AddObserver(b, "LevelCompleted");
    c->RemoveObserver(a, "LevelCompleted");
    c->RemoveObserver(a, "LevelCompleted");  // not listed any more: nothing happens
    // A name that has no list is accepted too, and the subscription of b is untouched by all of
    // this.
    c->RemoveObserver(a, "Unknown");
    c->PostNotification(nullptr, "LevelCompleted");
    EXPECT_EQ(Calls(), std::vector<std::string>{"b.LevelCompleted"});

    c->RemoveObserver(b, "LevelCompleted");
    // With the name gone, the next post takes the same path as one for a name nobody ever
    // subscribed to.
    EXPECT_FALSE(c->notifications.contains("LevelCompleted"));
    c->PostNotification(nullptr, "LevelCompleted");
    EXPECT_TRUE(log_.Contains("Notify list not found in PostNotification: LevelCompleted"));
}

// A handler that unsubscribes itself and subscribes another while the post is under way.
class SelfRemover : public engine::Behaviour, public NotificationObserver {
public:
    // Must be set before the post, because the handler subscribes it without a check.
    Panel* late = nullptr;
    void LevelCompleted() {
        Calls().push_back("remover.LevelCompleted");
        auto* c = NotificationCenter::DefaultCenter();
        // The remover is the only observer, so this drops the name and its list while the post is
        // still going through it, and the next line makes a new list. The center must not hold on
        // to the stored list across a handler call.
        c->RemoveObserver(this, "LevelCompleted");
        c->AddObserver(late, "LevelCompleted");
    }
    NOTIFICATION_HANDLERS(SelfRemover, LevelCompleted)
};

TEST_F(NotificationCenterTest, ChangesDuringAPostTakeEffectOnTheNextOne) {
    auto* remover = engine::GameObject::Create("remover")->AddComponent<SelfRemover>();
    remover->late = MakePanel("late");
    auto* c = NotificationCenter::DefaultCenter();
    c->AddObserver(remover, "LevelCompleted");
    c->PostNotification(nullptr, "LevelCompleted");
    // "late" is subscribed by now but must not be called in this round.
    EXPECT_EQ(Calls(), std::vector<std::string>{"remover.LevelCompleted"});
    // Cleared so that the next comparison covers the second post alone.
    Calls().clear();
    c->PostNotification(nullptr, "LevelCompleted");
    EXPECT_EQ(Calls(), std::vector<std::string>{"late.LevelCompleted"});
}

TEST_F(NotificationCenterTest, ASceneLoadStartsAFreshCenter) {
    // The builder creates nothing, so neither the panel nor a center comes with the new scene.
    engine::SceneManager::AddToBuild("Empty", [](engine::Scene&) { return true; });
    Panel* panel = MakePanel("panel");
    NotificationCenter* first = NotificationCenter::DefaultCenter();
    first->AddObserver(panel, "LevelCompleted");
    engine::SceneManager::LoadScene("Empty");
    engine_.RunFrames(1);
    // DefaultCenter has to notice that the first center went away with its scene. The test looks
    // at the contents and not at the two pointers, since a new object may get the old address.
    NotificationCenter* second = NotificationCenter::DefaultCenter();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->notifications.empty());
    second->PostNotification(nullptr, "LevelCompleted");
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace curbside
