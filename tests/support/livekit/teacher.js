// The teacher of the real-server tests: a second participant with the app's own LiveKit client. Its
// camera is a canvas of one colour (captureStream), its microphone a WebAudio oscillator; it reports what
// it sees of the others. Driven from C++ through runJavaScript on window.teacher.
"use strict";
(function () {
  const LK = window.LivekitClient;
  const state = { connected: false, error: "", remotes: [], publishing: { camera: false, microphone: false } };
  let room = null;
  let colour = "#ff0000";
  let cameraTrack = null;
  let microphoneTrack = null;
  let audioContext = null;

  function describe(e) { return e ? (e.name ? e.name + ": " : "") + (e.message || String(e)) : "unknown"; }

  function paint() {
    const c = document.getElementById("camera");
    const g = c.getContext("2d");
    g.fillStyle = colour;
    g.fillRect(0, 0, c.width, c.height);
  }

  function snapshot() {
    const remotes = [];
    if (room) room.remoteParticipants.forEach(function (p) {
      const tracks = [];
      p.trackPublications.forEach(function (pub) {
        tracks.push({ sid: pub.trackSid, kind: pub.kind, source: pub.source, muted: !!pub.isMuted });
      });
      remotes.push({ identity: p.identity, name: p.name || "", tracks: tracks });
    });
    state.remotes = remotes;
    state.connected = !!room && room.state === LK.ConnectionState.Connected;
  }

  function makeCamera() {
    paint();
    const stream = document.getElementById("camera").captureStream(15);
    // A canvas that does not change gives no frames: it is painted again all the time.
    return new LK.LocalVideoTrack(stream.getVideoTracks()[0], undefined, true);
  }

  function makeMicrophone() {
    audioContext = audioContext || new AudioContext();
    const tone = audioContext.createOscillator();
    tone.frequency.value = 440;
    const out = audioContext.createMediaStreamDestination();
    tone.connect(out);
    tone.start();
    return new LK.LocalAudioTrack(out.stream.getAudioTracks()[0], undefined, true);
  }

  function run(promise) {
    state.busy = (state.busy || 0) + 1;
    promise.then(function () { state.busy--; snapshot(); },
                 function (e) { state.busy--; state.error = describe(e); snapshot(); });
  }

  window.teacher = {
    join: function (url, token) {
      room = new LK.Room();
      [LK.RoomEvent.ParticipantConnected, LK.RoomEvent.ParticipantDisconnected, LK.RoomEvent.TrackPublished,
       LK.RoomEvent.TrackUnpublished, LK.RoomEvent.TrackMuted, LK.RoomEvent.TrackUnmuted,
       LK.RoomEvent.Connected, LK.RoomEvent.Disconnected].forEach(function (name) { room.on(name, snapshot); });
      run(room.connect(url, token).then(function () {
        return window.teacher.publishCamera().then(function () {
          microphoneTrack = makeMicrophone();
          return room.localParticipant.publishTrack(microphoneTrack, { source: LK.Track.Source.Microphone });
        }).then(function () { state.publishing.microphone = true; });
      }));
    },
    setColour: function (css) { colour = css; paint(); },
    publishCamera: function () {
      cameraTrack = cameraTrack || makeCamera();
      return room.localParticipant.publishTrack(cameraTrack, { source: LK.Track.Source.Camera })
        .then(function () { state.publishing.camera = true; });
    },
    republishCamera: function () { run(window.teacher.publishCamera()); },
    unpublishCamera: function () {
      state.publishing.camera = false;
      run(room.localParticipant.unpublishTrack(cameraTrack, false));
    },
    muteCamera: function (on) { run(on ? cameraTrack.mute() : cameraTrack.unmute()); },
    leave: function () { run(room.disconnect()); },
    state: function () { snapshot(); return JSON.stringify(state); },
  };
  // The canvas is painted again at every frame the capture may take.
  setInterval(paint, 30);
})();
