#!/usr/bin/env bash
# Makes the demo event the quest server serves for `make run`: the feed of event "demo"
# (events/demo/feed.xml, every record hex-encoded as on a printed code) and its two logos
# (logos/*.png, from svg/ with rsvg-convert). Edit the records below and run it again; its
# output is committed, so a build never runs it.
# The quest code that starts it: quest|1|30|demo|sp|demo_logo.png|demo_watermark.png
set -euo pipefail
cd "$(dirname "$0")"

hex() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }

feed=events/demo/feed.xml
mkdir -p events/demo logos
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<QuestFeed event="demo">\n'
    code() { # id record
        printf '  <Code>\n    <ID>%s</ID>\n    <Content>%s</Content>\n  </Code>\n' "$1" "$(hex "$2")"
    }
    answer() { # code id, answer id, text
        printf '  <Answer>\n    <CodeID>%s</CodeID>\n    <AnswerID>%s</AnswerID>\n' "$1" "$2"
        printf '    <AnswerContent>%s</AnswerContent>\n  </Answer>\n' "$(hex "$3")"
    }

    code 1 'inst|Scan every Quest Code you find in the park. Challenges appear in the list; answer them before the time runs out.'
    code 2 'rule|x|Stay inside the park and walk, never run.'
    code 3 'trivia|x|5|10|Bridge Riddle|What has keys but cannot open locks?'
    code 4 'photo|x|10|10|Fountain Selfie|Take a photo of your whole team at the fountain.'
    code 5 'draw|x|5|5|Treasure Map|Draw a map of the park with an X where the treasure is.'
    code 6 'multi|x|5|5|Park History|In which year did the park open?'
    answer 6 1 '1887'
    answer 6 2 '1912'
    answer 6 3 '1954'
    code 7 'action|x|0|0|Sing Along|Sing the event song to a host.'
    code 8 'actpic|x|5|15|Human Pyramid|Build a human pyramid and take a photo of it.'
    code 9 'chkin|x|10|10|Bandstand|Check in at the bandstand.|51.5074|-0.1278'
    code 10 'prize|x|Café voucher'
    code 11 'trivia|x|1|5|Tree Count|How many oak trees stand around the pond?'
    printf '</QuestFeed>\n'
} >"$feed"
echo "wrote $feed"

for name in demo_logo demo_watermark; do
    rsvg-convert --format png -o "logos/$name.png" "svg/$name.svg"
    echo "wrote logos/$name.png"
done
