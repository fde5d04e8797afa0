#pragma once
// The keys of the event bus. The numbers are fixed (2 is unused); each key's
// payload is listed beside it, item by item.

enum class EventKey : int {
    show_native = 0,        ///< no payload; nobody emits or listens
    hide_native = 1,        ///< no payload; nobody emits or listens
    OpenTips = 3,           ///< [0] text: the tip to show
    RefreshFPS = 4,         ///< [0] int: frames per second
    RefreshMoney = 5,       ///< no payload; nobody emits or listens
    RefreshGem = 6,         ///< no payload; nobody emits or listens
    UpdateArcherAngle = 7,  ///< [0] float: aim angle in degrees
    DrawPos = 8,            ///< [0] float: drag length in pixels; [1] Vec3: unit drag direction
    ShootArrow = 9,         ///< [0] Vec3: unit drag direction; [1] float: drag length in pixels (reverse of DrawPos)
    WhiteEye = 10,          ///< empty payload
    CreateHeart = 11,       ///< [0] Vec3: world position where the pair met
    ShowNewBabyTip = 12,    ///< [0] int: 0 a new baby joined the collection, 1 the pair has no baby
    HideFinger = 13,        ///< no payload
};

/// The key's name as written in the enumeration ("RefreshFPS"). A value that
/// names no key is written as its decimal number ("2"); that text lives in a
/// per-thread buffer that the next such call overwrites.
const char* EventKeyName(EventKey key);
