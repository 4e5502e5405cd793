// The distribution channels the host announces; the banner, native-advert and video rules
// depend on them. There is no value 0.
#pragma once

enum class ChannelType {
    ChannelType_Nothing = -1,
    ChannelType_Oppo = 1,
    ChannelType_Vivo = 2,
    ChannelType_Mi = 3,
    ChannelType_Meta = 4,
    ChannelType_Pangle = 5,
    ChannelType_HuaWei = 6,
};
