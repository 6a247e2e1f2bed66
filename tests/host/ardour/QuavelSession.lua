-- Quavel in a headless Ardour session: load it on tracks, run the dummy engine's test tone
-- through it, set parameters or pick a program, save, close, reload, and read them back.
-- ardour7-lua exits 0 even when a script raises an error, so this script ends the process
-- itself: exit code 1 on any failure; on success it prints QUAVEL-ARDOUR-OK last.
-- Argument: the folder for the session. One track gets parameters set by hand, another a
-- program picked, a third a program picked and then parameters changed on top of it.

local session_dir = arg and arg[1]
local session_name = "quavel"

local parameter_names = { "Quavel", "Speed", "Free Speed", "Chirp", "Beak", "Flutter", "Feathers", "Seed", "Bypass" }

-- Normalised values: "speed" has eight choices, "freeSpeed" runs from 0.1 to 15 Hz with
-- skew 0.5, "seed" from 0 to 99999.
local function normalised (real)
    return { real[1], real[2] / 7, math.sqrt ((real[3] - 0.1) / 14.9), real[4], real[5],
             real[6], real[7], real[8] / 99999, real[9] }
end

local defaults = normalised { 0.15, 2, 2.0, 0.05, 0.3, 0.1, 0.55, 11711, 0 }
local budgie = normalised { 1, 7, 14.5, 1, 0.65, 0.85, 1, 99999, 0 }
local whiskey = normalised { 0.8, 3, 5.5, 0.75, 0.5, 0.45, 1, 90210, 0 }

local function check (condition, message)
    if not condition then
        error (message, 0)
    end
end

local function wait_ms (ms)
    ARDOUR.LuaAPI.usleep (ms * 1000)
end

local function quavel_on (route, track_name)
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

-- The dummy backend's "Sine Wave" feeds the track inputs; their meters sit after the plug-in.
local function expect_sound (tracks, when)
    for _, track in ipairs (tracks) do
        track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
    end
    wait_ms (500)
    for _, track in ipairs (tracks) do
        for channel = 0, 1 do
            local level = track:peak_meter ():meter_level (channel, ARDOUR.MeterType.MeterPeak)
            check (level > -40, string.format ("%s, track %s: output %d peaks at %.1f dBFS",
                                               when, track:name (), channel, level))
        end
    end
end

local function set_values (processor, values, when)
    for i, name in ipairs (parameter_names) do
        check (ARDOUR.LuaAPI.set_processor_param (processor, i - 1, values[i]), when .. ": cannot set " .. name)
    end
end

local function pick_program (processor, name, values)
    local plugin = processor:to_plugininsert ():plugin (0)
    local program = plugin:preset_by_label (name)
    check (program, "Ardour lists no program '" .. name .. "'")
    check (plugin:load_preset (program), "Ardour cannot load the program '" .. name .. "'")
    wait_ms (200)
    expect_values (processor, values, "program '" .. name .. "'")
end

-- One track per case: what to do to its Quavel, and the values it must hold then and after
-- the session is reloaded.
local cases = {
    {
        track = "Parameters",
        expected = normalised { 0.7, 5, 9.3, 0.25, 0.8, 0.6, 0.4, 4321, 1 },
        apply = function (processor, case) set_values (processor, case.expected, case.track) end
    },
    {
        track = "Program",
        expected = budgie,
        apply = function (processor) pick_program (processor, "Absolute Budgie", budgie) end
    },
    {
        -- The session remembers the program as its last preset, with changes since.
        track = "Edited program",
        expected = normalised { 0.2345, 3, 5.5, 0.75, 0.5, 0.45, 0, 90210, 0 },
        apply = function (processor, case)
            pick_program (processor, "Whiskey Quaveler", whiskey)
            check (ARDOUR.LuaAPI.set_processor_param (processor, 0, case.expected[1]), "cannot set Quavel")
            check (ARDOUR.LuaAPI.set_processor_param (processor, 6, case.expected[7]), "cannot set Feathers")
        end
    },
}

local function build_and_save ()
    local session = create_session (session_dir, session_name, 48000)
    check (session, "cannot create a session in " .. session_dir)

    local tracks, processors = {}, {}

    for i, case in ipairs (cases) do
        local made = session:new_audio_track (1, 2, nil, 1, case.track, ARDOUR.PresentationInfo.max_order,
                                              ARDOUR.TrackMode.Normal, true)
        check (made:size () == 1, "no track made")
        tracks[i] = made:front ()

        check (not ARDOUR.LuaAPI.new_plugin_info ("Quavel", ARDOUR.PluginType.VST3):isnil (),
               "Ardour lists no VST3 plug-in named Quavel: it took no scan cache entry for it")
        local processor = ARDOUR.LuaAPI.new_plugin (session, "Quavel", ARDOUR.PluginType.VST3, "")
        check (not processor:isnil (), "Ardour lists Quavel but cannot load it")
        check (tracks[i]:add_processor_by_index (processor, 0, nil, true) == 0, "cannot add Quavel to a track")

        processors[i] = quavel_on (tracks[i], case.track)
        expect_parameter_names (processors[i])
        expect_values (processors[i], defaults, case.track .. ", new instance")
    end

    expect_sound (tracks, "new instances")

    for i, case in ipairs (cases) do
        case.apply (processors[i], case)
    end

    wait_ms (300) -- the engine hands the changes to the plug-ins before their state is saved

    for i, case in ipairs (cases) do
        expect_values (processors[i], case.expected, case.track .. ", before saving")
    end

    check (session:save_state ("", false, false, false, false, false) == 0, "saving the session failed")
end

-- Reopens the session and checks every case, right away and once the plug-ins have run;
-- then saves it again untouched, as a user who only opens and saves it would.
local function reload_and_check (round)
    local session = load_session (session_dir, session_name)
    check (session, "cannot reload the session (" .. round .. ")")

    local tracks, processors = {}, {}

    for i, case in ipairs (cases) do
        local route = session:route_by_name (case.track)
        tracks[i] = route:to_track ()
        processors[i] = quavel_on (route, case.track)
        expect_values (processors[i], case.expected, case.track .. ", " .. round)
    end

    expect_sound (tracks, round)

    -- What the plug-in announces once it runs must not undo what the session restored.
    for i, case in ipairs (cases) do
        expect_values (processors[i], case.expected, case.track .. ", " .. round .. ", after running")
    end

    check (session:save_state ("", false, false, false, false, false) == 0, "saving the session failed (" .. round .. ")")
end

local function in_session (steps)
    local ok, problem = pcall (steps)
    collectgarbage () -- drop every reference into the session before closing it
    close_session ()
    return ok, problem
end

local ok, problem = pcall (function ()
    check (session_dir and cases, "usage: ardour7-lua QuavelSession.lua SESSION-FOLDER")

    local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
    check (backend and not backend:isnil (), "no dummy audio backend")
    check (backend:set_device_name ("Sine Wave") == 0, "no 'Sine Wave' device")
    check (AudioEngine:start (false) == 0, "the audio engine does not start")

    local saved, save_problem = in_session (build_and_save)
    check (saved, save_problem)

    for _, round in ipairs { "reloaded session", "reloaded again after an untouched save" } do
        local reloaded, reload_problem = in_session (function () reload_and_check (round) end)
        check (reloaded, reload_problem)
    end
end)

if not ok then
    print ("FAIL: " .. tostring (problem))
    os.exit (1)
end

print ("QUAVEL-ARDOUR-OK")
os.exit (0)
