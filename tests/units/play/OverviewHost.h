#pragma once

#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "ui/Cursors.h"
#include "files/FileTestSupport.h"
#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "units/DescriptionHost.h"
#include "units/play/AudioFiles.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayProcessor.h"
#include "units/play/Playhead.h"
#include "units/play/SampleOverview.h"
#include "units/play/SampleOverviewContent.h"

#include <memory>

namespace tep::test
{

// A play unit's processor at 48 kHz in stereo with its sample overview frame, 1000 x 200 unless
// resized, on files the tests write. One pixel of a 10 s file shown whole is 480 frames.
struct OverviewHost : DescriptionHost<play::Processor>
{
    static constexpr float rate = 48000.0f;
    static constexpr int width = 1000, height = 200;

    OverviewHost() : DescriptionHost (play::description)
    {
        auto* made = make (rate, 2);
        EXPECT_NE (made, nullptr);
    }

    ~OverviewHost() override
    {
        mouse.reset();
        frame.reset();
    }

    play::Processor& unit() { return *processor; }

    // A stereo sine of the duration, at 48 kHz.
    juce::File writeFile (const juce::String& name, double seconds)
    {
        return writeWav (folder.file (name), makeSine (2, (int) (seconds * rate), 3.0, rate), rate);
    }

    // Names the file in "source" and waits until it is loaded (or failed).
    void load (const juce::File& file)
    {
        document.getValueById (play::ids::source.toString()).setValue (file.getFullPathName());
        EXPECT_TRUE (runMessageLoopUntil ([this] { return ! processor->isLoading(); }, 20000));
    }

    // A frame over the unit, laid out at the size.
    play::SampleOverview& show (int w = width, int h = height)
    {
        frame.reset();
        frame = std::make_unique<play::SampleOverview> (*processor, channelInfos, cursors);
        frame->setSize (w, h);
        return *frame;
    }

    // The frame on the display, for mouse events.
    DesktopMouse& mouseOver()
    {
        if (mouse == nullptr)
            mouse = std::make_unique<DesktopMouse> (*frame);
        return *mouse;
    }

    play::SampleOverviewContent& content()
    {
        auto* c = dynamic_cast<play::SampleOverviewContent*> (frame->getContent());
        if (c == nullptr)
            throw std::logic_error ("no file view shown");
        return *c;
    }

    double data (const juce::Identifier& id) { return (double) document.getValueById (id.toString()).getValue(); }
    void setData (const juce::Identifier& id, double value) { document.getValueById (id.toString()).setValue (value); }

    float plainOf (const juce::Identifier& id)
    {
        auto& p = param (id.toString());
        return p.convertFrom0to1 (p.getValue());
    }

    // Sets the region as a user edit outside any drag, settled into the document and the view.
    void setRegion (float position, float duration)
    {
        for (const auto& [id, v] : { std::pair { play::ids::regionPosition, position }, std::pair { play::ids::regionDuration, duration } })
        {
            auto& p = param (id.toString());
            p.setValueNotifyingHost (p.convertTo0to1 (v));
        }
        document.flushParameterValues();
        undoManager.beginNewTransaction();
        settle();
    }

    // Lets the asynchronous parameter callbacks arrive.
    static void settle() { deliverPendingMessages(); }

    TemporaryFolder folder;
    ChannelInfos channelInfos { 2 };
    // The editor's cursors, when a test gives some.
    Cursors* cursors = nullptr;
    std::unique_ptr<play::SampleOverview> frame;
    std::unique_ptr<DesktopMouse> mouse;
};

} // namespace tep::test
