#pragma once

// Names of the events that the chat rows send up the responder chain to the chat screen, and
// the keys of the objects those events carry.
inline constexpr const char* kChatCellBubbleViewEvent = "KResponderCustomChatViewCellBubbleViewEvent";
inline constexpr const char* kChatCellPortraitEvent = "KResponderCustomQVMessagePortraitImgKey";
inline constexpr const char* kChatCellResendEvent = "KResponderCustomChatViewCellResendEvent";
inline constexpr const char* kChatTextCellBubbleViewEvent = "KResponderCustomChatViewTextCellBubbleViewEvent";
inline constexpr const char* kChatCallTextCellBubbleViewEvent = "KResponderCustomChatViewCallTextCellBubbleViewEvent";
inline constexpr const char* kChatImageCellBubbleViewEvent = "KResponderCustomChatViewImageCellBubbleViewEvent";
inline constexpr const char* kChatVoiceCellBubbleViewEvent = "KResponderCustomChatViewVoiceCellBubbleViewEvent";
inline constexpr const char* kChatVideoCellBubbleViewEvent = "KResponderCustomChatViewVideoCellBubbleViewEvent";
inline constexpr const char* kChatFileCellBubbleViewEvent = "KResponderCustomChatViewFileCellBubbleViewEvent";

// Object keys: the message shown, the row that sent the event.
inline constexpr const char* kChatCellMessageKey = "KResponderCustomQVMessageKey";
inline constexpr const char* kChatCellTableCellKey = "KResponderCustomTableCellKey";
