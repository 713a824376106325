// Message bus: registration and removal, handler identity, the delivery snapshot, failures.
#include "core/message_center.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qm {
namespace {

constexpr int32_t kType = MyMessageType::GAME_UI;

class MessageCenterTest : public ::testing::Test {
 protected:
  void SetUp() override { MessageCenter::RemoveAllMsgListener(); }
  void TearDown() override { MessageCenter::RemoveAllMsgListener(); }

  // A handler that records its tag on each call; handlers with the same tag compare equal.
  DelMessageDelivery Recorder(const std::string& tag, const std::string& says = "") {
    return DelMessageDelivery(this, tag, [this, says = says.empty() ? tag : says](const KeyValuesUpdate&) {
      calls.push_back(says);
    });
  }
  std::vector<std::string> Send() {
    calls.clear();
    MessageCenter::SendMessage(kType, MyMessage::REFRESH_STAR);
    return calls;
  }

  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

struct FormBase {
  std::vector<int> got;
  void OnMessage(const KeyValuesUpdate& kv) { got.push_back(kv.IntValue().value_or(-1)); }
};
struct Form : FormBase {
  void Other(const KeyValuesUpdate&) {}
};

TEST_F(MessageCenterTest, SendingToNobodyDoesNothing) {
  MessageCenter::SendMessage(kType, MyMessage::TIME_OUT);
  MessageCenter::AddMsgListener(kType, Recorder("a"));
  MessageCenter::RemoveMsgListener(kType, Recorder("a"));
  EXPECT_TRUE(MessageCenter::HasEntry(kType)) << "the entry stays, empty";
  EXPECT_EQ(Send(), Calls{});
}

TEST_F(MessageCenterTest, DuplicatesAreCalledTwiceAndRemovedOneAtATime) {
  MessageCenter::AddMsgListener(kType, Recorder("a"));
  MessageCenter::AddMsgListener(kType, Recorder("a"));
  EXPECT_EQ(Send(), (Calls{"a", "a"}));
  MessageCenter::RemoveMsgListener(kType, Recorder("a"));
  EXPECT_EQ(Send(), Calls{"a"});
  MessageCenter::RemoveMsgListener(kType, Recorder("never registered"));
  EXPECT_EQ(Send(), Calls{"a"});
}

TEST_F(MessageCenterTest, RemovalTakesTheLastOccurrence) {
  MessageCenter::AddMsgListener(kType, Recorder("a", "first a"));
  MessageCenter::AddMsgListener(kType, Recorder("b"));
  MessageCenter::AddMsgListener(kType, Recorder("a", "second a"));
  MessageCenter::RemoveMsgListener(kType, Recorder("a"));
  EXPECT_EQ(Send(), (Calls{"first a", "b"}));
}

TEST_F(MessageCenterTest, TypesAreSeparateAndCanBeClearedWholesale) {
  MessageCenter::AddMsgListener(kType, Recorder("a"));
  MessageCenter::AddMsgListener(MyMessageType::HINT_UI, Recorder("hint"));
  MessageCenter::SendMessage(MyMessageType::HINT_UI, MyMessage::CLOSE);
  EXPECT_EQ(calls, Calls{"hint"});
  MessageCenter::RemoveMsgListener(MyMessageType::HINT_UI);
  EXPECT_FALSE(MessageCenter::HasEntry(MyMessageType::HINT_UI));
  EXPECT_EQ(Send(), Calls{"a"});
  MessageCenter::RemoveAllMsgListener();
  EXPECT_EQ(Send(), Calls{});
  MessageCenter::AddMsgListener(kType, Recorder("new"));
  EXPECT_EQ(Send(), Calls{"new"});
}

TEST_F(MessageCenterTest, ChangesDuringASendApplyFromTheNextSend) {
  MessageCenter::AddMsgListener(kType, DelMessageDelivery(this, "adder", [this](const KeyValuesUpdate&) {
                                  calls.push_back("adder");
                                  MessageCenter::AddMsgListener(kType, Recorder("late"));
                                }));
  MessageCenter::AddMsgListener(kType, Recorder("b"));
  EXPECT_EQ(Send(), (Calls{"adder", "b"}));
  EXPECT_EQ(Send(), (Calls{"adder", "b", "late"}));

  MessageCenter::RemoveAllMsgListener();
  MessageCenter::AddMsgListener(kType, DelMessageDelivery(this, "clearer", [this](const KeyValuesUpdate&) {
                                  calls.push_back("clearer");
                                  MessageCenter::RemoveAllMsgListener();
                                }));
  MessageCenter::AddMsgListener(kType, Recorder("b"));
  EXPECT_EQ(Send(), (Calls{"clearer", "b"})) << "clearing during a send does not cut it short";
  EXPECT_EQ(Send(), Calls{});
}

TEST_F(MessageCenterTest, AThrowingHandlerEndsTheSendAndReachesTheSender) {
  MessageCenter::AddMsgListener(kType, Recorder("a"));
  MessageCenter::AddMsgListener(kType, DelMessageDelivery(this, "thrower", [](const KeyValuesUpdate&) {
                                  throw std::runtime_error("boom");
                                }));
  MessageCenter::AddMsgListener(kType, Recorder("c"));
  calls.clear();
  EXPECT_THROW(MessageCenter::SendMessage(kType, MyMessage::REFRESH_STAR), std::runtime_error);
  EXPECT_EQ(calls, Calls{"a"});
  MessageCenter::RemoveMsgListener(kType, DelMessageDelivery(this, "thrower", nullptr));
  EXPECT_EQ(Send(), (Calls{"a", "c"}));
}

TEST_F(MessageCenterTest, HandlersAreIdentifiedByTargetAndOperation) {
  Form f, g;
  EXPECT_EQ(DelMessageDelivery(&f, &Form::OnMessage), DelMessageDelivery(&f, &Form::OnMessage));
  EXPECT_FALSE(DelMessageDelivery(&f, &Form::OnMessage) == DelMessageDelivery(&g, &Form::OnMessage));
  EXPECT_FALSE(DelMessageDelivery(&f, &Form::OnMessage) == DelMessageDelivery(&f, &Form::Other));

  MessageCenter::AddMsgListener(kType, DelMessageDelivery(&f, &Form::OnMessage));
  MessageCenter::AddMsgListener(kType, DelMessageDelivery(&g, &Form::OnMessage));
  MessageCenter::SendMessage(kType, MyMessage::REFRESH_RES, 50);
  MessageCenter::RemoveMsgListener(kType, DelMessageDelivery(&f, &Form::OnMessage));
  MessageCenter::SendMessage(kType, KeyValuesUpdate(MyMessage::TIME_OUT));
  EXPECT_EQ(f.got, std::vector<int>{50});
  EXPECT_EQ(g.got, (std::vector<int>{50, -1}));
  EXPECT_EQ(MessageCenter::ListenerCount(kType), 1u);
}

}  // namespace
}  // namespace qm
