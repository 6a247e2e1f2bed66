-- Quavel in a headless Ardour session: load it on a track, run the dummy engine's test tone
-- through it, pick a program, change parameters, save, close, reload, and read them back.
-- ardour7-lua exits 0 even when a script raises an error, so this script ends the process
-- itself: exit code 1 on any failure; on success it prints QUAVEL-ARDOUR-OK last.
-- Argument: the folder for the session.

local session_dir = arg and arg[1]
local session_name = "quavel"
local track_name = "Wobble"

local parameter_names = { "Quavel", "Speed", "Free Speed", "Chirp", "Beak", "Flutter", "Feathers", "Seed", "Bypass" }

-- Normalised values: "speed" has eight choices, "freeSpeed" runs from 0.1 to 15 Hz with
-- skew 0.5, "seed" from 0 to 99999.
local function normalised (real)
    return { real[1], real[2] / 7, math.sqrt ((real[3] - 0.1) / 14.9), real[4], real[5],
             real[6], real[7], real[8] / 99999, real[9] }
end

local defaults = normalised { 0.15, 2, 2.0, 0.05, 0.3, 0.1, 0.55, 11711, 0 }
local budgie = normalised { 1, 7, 14.5, 1, 0.65, 0.85, 1, 99999, 0 }
local budgie_tweaked = normalised { 1, 7, 14.5, 1, 0.2, 0.85, 1, 99999, 1 }

local function check (condition, message)
    if not condition then
        error (message, 0)
    end
end

local function wait_ms (ms)
    ARDOUR.LuaAPI.usleep (ms * 1000)
end

local function quavel_on (route)
    check (route and not route:isnil (), "track '" .. track_name .. "' is missing")
    local processor = route:nth_plugin (0)
    check (not processor:isnil (), "the track holds no plug-in")
    check (processor:display_name () == "Quavel", "first plug-in is " .. processor:display_name ())
    check (processor:active (), "Ardour did not activate Quavel")
    return processor
end

local function expect_parameter_names (processor)
    local plugin = processor:to_plugininsert ():plugin (0)
    check (plugin:parameter_count () == #parameter_names,
           "Ardour sees " .. plugin:parameter_count () .. " parameters")
    for i, name in ipairs (parameter_names) do
        check (plugin:parameter_label (i - 1) == name,
               "parameter " .. (i - 1) .. " is '" .. plugin:parameter_label (i - 1) .. "'")
    end
end

local function expect_values (processor, expected, when)
    for i, name in ipairs (parameter_names) do
        local value, refs = ARDOUR.LuaAPI.get_processor_param (processor, i - 1, true)
        check (refs[3], when .. ": cannot read " .. name)
        check (math.abs (value - expected[i]) < 1.0e-5,
               string.format ("%s: %s is %.6f, expected %.6f", when, name, value, expected[i]))
    end
end

-- The dummy backend's "Sine Wave" feeds the track input; its meter sits after the plug-in.
local function expect_sound (track, when)
    track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
    wait_ms (500)
    for channel = 0, 1 do
        local level = track:peak_meter ():meter_level (channel, ARDOUR.MeterType.MeterPeak)
        check (level > -40, string.format ("%s: output %d peaks at %.1f dBFS", when, channel, level))
    end
end

local function build_and_save ()
    local session = create_session (session_dir, session_name, 48000)
    check (session, "cannot create a session in " .. session_dir)

    local tracks = session:new_audio_track (1, 2, nil, 1, track_name, ARDOUR.PresentationInfo.max_order,
                                            ARDOUR.TrackMode.Normal, true)
    check (tracks:size () == 1, "no track made")
    local track = tracks:front ()

    local processor = ARDOUR.LuaAPI.new_plugin (session, "Quavel", ARDOUR.PluginType.VST3, "")
    check (not processor:isnil (), "Ardour cannot load Quavel")
    check (track:add_processor_by_index (processor, 0, nil, true) == 0, "cannot add Quavel to the track")

    processor = quavel_on (track)
    expect_parameter_names (processor)
    expect_values (processor, defaults, "new instance")
    expect_sound (track, "new instance")

    local plugin = processor:to_plugininsert ():plugin (0)
    local program = plugin:preset_by_label ("Absolute Budgie")
    check (program, "Ardour lists no program 'Absolute Budgie'")
    check (plugin:load_preset (program), "Ardour cannot load the program 'Absolute Budgie'")
    wait_ms (200)
    expect_values (processor, budgie, "program 'Absolute Budgie'")

    check (ARDOUR.LuaAPI.set_processor_param (processor, 4, budgie_tweaked[5]), "cannot set Beak")
    check (ARDOUR.LuaAPI.set_processor_param (processor, 8, budgie_tweaked[9]), "cannot set Bypass")
    wait_ms (300) -- the engine hands the changes to the plug-in before its state is saved
    expect_values (processor, budgie_tweaked, "after changes")

    check (session:save_state ("", false, false, false, false, false) == 0, "saving the session failed")
end

local function reload_and_check ()
    local session = load_session (session_dir, session_name)
    check (session, "cannot reload the session")

    local track = session:route_by_name (track_name):to_track ()
    local processor = quavel_on (track)
    expect_values (processor, budgie_tweaked, "reloaded session")
    expect_sound (track, "reloaded session")
end

local function in_session (steps)
    local ok, problem = pcall (steps)
    collectgarbage () -- drop every reference into the session before closing it
    close_session ()
    return ok, problem
end

local ok, problem = pcall (function ()
    check (session_dir, "usage: ardour7-lua QuavelSession.lua SESSION-FOLDER")

    local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
    check (backend and not backend:isnil (), "no dummy audio backend")
    check (backend:set_device_name ("Sine Wave") == 0, "no 'Sine Wave' device")
    check (AudioEngine:start (false) == 0, "the audio engine does not start")

    local saved, save_problem = in_session (build_and_save)
    check (saved, save_problem)

    local reloaded, reload_problem = in_session (reload_and_check)
    check (reloaded, reload_problem)
end)

if not ok then
    print ("FAIL: " .. tostring (problem))
    os.exit (1)
end

print ("QUAVEL-ARDOUR-OK")
os.exit (0)
