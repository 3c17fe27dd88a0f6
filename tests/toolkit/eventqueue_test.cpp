/*
 * Checks a queue that hands out events in the order they were raised and remembers the control and
 * type of the last control event taken. Raising adds to the back; taking removes the oldest and,
 * for a control event, updates what CurrentControl and CurrentType report.
 */
#include "ui/toolkit/eventqueue.h"

#include <gtest/gtest.h>

namespace quillora::toolkit {
namespace {

TEST(EventQueueTest, GivesEventsOldestFirstAndKeepsTheLatestControlEvent) {
  EventQueue queue;
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.CurrentControl(), NoControl);
  EXPECT_EQ(queue.CurrentType(), NoType);

  queue.Raise(Event::ControlEvent, Control::IgnoreCaseBox, EventType::TypeClick);
  queue.Raise(Event::CloseWindowEvent);
  queue.Raise(Event::ControlEvent, Control::InputField, EventType::TypeChange);
  EXPECT_EQ(queue.Size(), 3u);
  // Raising changes what the loop reads only once the event is taken.
  EXPECT_EQ(queue.CurrentControl(), NoControl);

  EXPECT_EQ(queue.TakeOldest(), Event::ControlEvent);
  EXPECT_EQ(queue.CurrentControl(), Control::IgnoreCaseBox);
  EXPECT_EQ(queue.CurrentType(), EventType::TypeClick);
  // A close request leaves the control and type of the latest control event.
  EXPECT_EQ(queue.TakeOldest(), Event::CloseWindowEvent);
  EXPECT_EQ(queue.CurrentControl(), Control::IgnoreCaseBox);
  EXPECT_EQ(queue.CurrentType(), EventType::TypeClick);
  EXPECT_EQ(queue.TakeOldest(), Event::ControlEvent);
  EXPECT_EQ(queue.CurrentControl(), Control::InputField);
  EXPECT_EQ(queue.CurrentType(), EventType::TypeChange);
  EXPECT_TRUE(queue.Empty());
}

TEST(EventQueueTest, ClearForgetsWaitingEventsAndTheLatest) {
  EventQueue queue;
  queue.Raise(Event::ControlEvent, Control::ResultField, EventType::TypeChange);
  queue.TakeOldest();
  // One event has been taken and another still waits, so Clear has both kinds of state to reset:
  // the remembered control and type, and the queue itself.
  queue.Raise(Event::CloseWindowEvent);
  queue.Clear();
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.CurrentControl(), NoControl);
  EXPECT_EQ(queue.CurrentType(), NoType);
}

}  // namespace
}  // namespace quillora::toolkit
