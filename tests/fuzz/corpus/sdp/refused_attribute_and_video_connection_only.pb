
€ÕÃ€ÕÃ10.0.0.1
audioabcaudio*
x*
rtpmap:101:
INIP410.0.0.92
video0video