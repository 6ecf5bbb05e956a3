<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutUsScreen</name>
    <message>
        <source>ABOUT US</source>
        <translation>ÜBER UNS</translation>
    </message>
    <message>
        <source>About Larkway</source>
        <translation>Über Larkway</translation>
    </message>
</context>
<context>
    <name>Alerts</name>
    <message>
        <source>Uh Oh!</source>
        <translation>Oje!</translation>
    </message>
    <message>
        <source>Unable to save answer. Please try again.</source>
        <translation>Die Antwort konnte nicht gespeichert werden. Bitte noch einmal versuchen.</translation>
    </message>
    <message>
        <source>Okay</source>
        <translation>Okay</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>AnswerTableModel</name>
    <message>
        <source>Chosen</source>
        <translation>Gewählt</translation>
    </message>
</context>
<context>
    <name>ApprovalCell</name>
    <message>
        <source>No data available</source>
        <translation>Keine Daten vorhanden</translation>
    </message>
    <message>
        <source>The team&apos;s picture</source>
        <translation>Das Bild des Teams</translation>
    </message>
    <message>
        <source>Accepted</source>
        <translation>Angenommen</translation>
    </message>
</context>
<context>
    <name>ApprovalScreen</name>
    <message>
        <source>Unable to approve points. Please try again.</source>
        <translation>Die Punkte konnten nicht freigegeben werden. Bitte noch einmal versuchen.</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Geschafft!</translation>
    </message>
    <message>
        <source>APPROVALS</source>
        <translation>FREIGABEN</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message numerus="yes">
        <source>%n records approved successfully!</source>
        <translation>
            <numerusform>%n Eintrag freigegeben!</numerusform>
            <numerusform>%n Einträge freigegeben!</numerusform>
        </translation>
    </message>
    <message>
        <source>Board, %1</source>
        <translation>Tafel, %1</translation>
    </message>
    <message>
        <source>Phone, %1</source>
        <translation>Handy, %1</translation>
    </message>
</context>
<context>
    <name>CameraPanel</name>
    <message>
        <source>Open Image…</source>
        <translation>Bild öffnen…</translation>
    </message>
    <message>
        <source>Camera view</source>
        <translation>Kamerabild</translation>
    </message>
</context>
<context>
    <name>Category</name>
    <message>
        <source>Trivia</source>
        <translation>Quizfrage</translation>
    </message>
    <message>
        <source>Multiple choice</source>
        <translation>Auswahlfrage</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Picture action</source>
        <translation>Bildaktion</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Foto</translation>
    </message>
    <message>
        <source>Drawing</source>
        <translation>Zeichnung</translation>
    </message>
    <message>
        <source>Check-in</source>
        <translation>Check-in</translation>
    </message>
    <message>
        <source>Rule</source>
        <translation>Regel</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <source>Prize</source>
        <translation>Preis</translation>
    </message>
</context>
<context>
    <name>ChallengeListScreen</name>
    <message>
        <source>CHALLENGES</source>
        <translation>AUFGABEN</translation>
    </message>
    <message>
        <source>Larkway on the web</source>
        <translation>Larkway im Netz</translation>
    </message>
    <message>
        <source>No quest data available</source>
        <translation>Keine Quest-Daten vorhanden</translation>
    </message>
    <message>
        <source>No results found</source>
        <translation>Nichts gefunden</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Erledigt</translation>
    </message>
    <message>
        <source>Incomplete</source>
        <translation>Offen</translation>
    </message>
    <message>
        <source>Challenges</source>
        <translation>Aufgaben</translation>
    </message>
</context>
<context>
    <name>ChallengeTableModel</name>
    <message>
        <source>Not done</source>
        <translation>Nicht erledigt</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Erledigt</translation>
    </message>
</context>
<context>
    <name>CheckInScreen</name>
    <message>
        <source>CHECK-IN</source>
        <translation>CHECK-IN</translation>
    </message>
    <message>
        <source>Check In</source>
        <translation>Einchecken</translation>
    </message>
    <message>
        <source>Location services not enabled</source>
        <translation>Ortungsdienste sind aus</translation>
    </message>
    <message>
        <source>Please go to Settings =&gt; Privacy and turn Location Services on.</source>
        <translation>Bitte unter Einstellungen =&gt; Datenschutz die Ortungsdienste einschalten.</translation>
    </message>
    <message>
        <source>Not allowed to get location</source>
        <translation>Kein Zugriff auf den Standort</translation>
    </message>
    <message>
        <source>Please go to Settings =&gt; Privacy =&gt; Location Services and enable Larkway.</source>
        <translation>Bitte unter Einstellungen =&gt; Datenschutz =&gt; Ortungsdienste Larkway erlauben.</translation>
    </message>
    <message>
        <source>No location data available.</source>
        <translation>Keine Standortdaten vorhanden.</translation>
    </message>
    <message>
        <source>Permission may be denied. Please check permission and try again.</source>
        <translation>Vielleicht fehlt die Berechtigung. Bitte prüfen und noch einmal versuchen.</translation>
    </message>
    <message>
        <source>Error retrieving location</source>
        <translation>Standort nicht ermittelt</translation>
    </message>
    <message>
        <source>Too far away!</source>
        <translation>Zu weit weg!</translation>
    </message>
    <message>
        <source>Get closer to the check-in location.</source>
        <translation>Geht näher an den Check-in-Ort heran.</translation>
    </message>
    <message>
        <source>Successful Check-in</source>
        <translation>Eingecheckt!</translation>
    </message>
    <message>
        <source>%1 points gained!</source>
        <translation>%1 Punkte gewonnen!</translation>
    </message>
</context>
<context>
    <name>ComposeSheet</name>
    <message>
        <source>Saving the picture…</source>
        <translation>Bild wird gespeichert…</translation>
    </message>
    <message>
        <source>The picture could not be saved: </source>
        <translation>Das Bild konnte nicht gespeichert werden: </translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>Posten</translation>
    </message>
    <message>
        <source>Send saves the picture in Pictures/Larkway to attach, then opens %1 in your browser.</source>
        <translation>„Senden“ legt das Bild zum Anhängen unter Bilder/Larkway ab und öffnet dann %1 im Browser.</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Picture to share</source>
        <translation>Bild zum Teilen</translation>
    </message>
</context>
<context>
    <name>CreateYourOwnScreen</name>
    <message>
        <source>CREATE YOUR OWN</source>
        <translation>EIGENE QUEST</translation>
    </message>
    <message>
        <source>Host a Hunt</source>
        <translation>Jagd veranstalten</translation>
    </message>
</context>
<context>
    <name>DetailScreen</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
</context>
<context>
    <name>DrawingScreen</name>
    <message>
        <source>black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>grey</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>light green</source>
        <translation>Hellgrün</translation>
    </message>
    <message>
        <source>light blue</source>
        <translation>Hellblau</translation>
    </message>
    <message>
        <source>brown</source>
        <translation>Braun</translation>
    </message>
    <message>
        <source>orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>You have to draw something first!</source>
        <translation>Zeichnet zuerst etwas!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Image could not be saved.Please try again</source>
        <translation>Das Bild konnte nicht gespeichert werden. Bitte noch einmal versuchen.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>DRAWING</source>
        <translation>ZEICHNUNG</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>Gummi</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Sichern</translation>
    </message>
    <message>
        <source>Tweet</source>
        <translation>Tweet</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>Posten</translation>
    </message>
    <message>
        <source>Share to Twitter</source>
        <translation>Auf Twitter teilen</translation>
    </message>
    <message>
        <source>Share to Facebook</source>
        <translation>Auf Facebook teilen</translation>
    </message>
    <message>
        <source>Drawing canvas</source>
        <translation>Zeichenfläche</translation>
    </message>
    <message>
        <source>Drawing in %1</source>
        <translation>Zeichnen in %1</translation>
    </message>
    <message>
        <source>Erasing</source>
        <translation>Radieren</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Coming Soon</source>
        <translation>Bald verfügbar</translation>
    </message>
    <message>
        <source>Find the Quest Codes hidden around your event. Scan the start code or the quest code to begin.</source>
        <translation>Sucht die versteckten Quest-Codes. Scannt zum Loslegen den Start- oder Quest-Code.</translation>
    </message>
    <message>
        <source>Your hunt is on! Scan every Quest Code you find for points, prizes and challenges before time runs out.</source>
        <translation>Die Jagd läuft! Scannt jeden Quest-Code, den ihr findet, für Punkte, Preise und Aufgaben, bevor die Zeit abläuft.</translation>
    </message>
    <message>
        <source>Hosted by</source>
        <translation>Veranstaltet von</translation>
    </message>
    <message>
        <source>Upcoming events</source>
        <translation>Nächste Termine</translation>
    </message>
    <message>
        <source>About Larkway</source>
        <translation>Über Larkway</translation>
    </message>
    <message>
        <source>Host a Hunt</source>
        <translation>Jagd veranstalten</translation>
    </message>
    <message>
        <source>Self Guided</source>
        <translation>Auf eigene Faust</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>See upcoming Larkway events.</source>
        <translation>Hier erscheinen bald die nächsten Larkway-Termine.</translation>
    </message>
    <message>
        <source>Self guided Larkway scavenger hunts.</source>
        <translation>Larkway-Schnitzeljagden auf eigene Faust.</translation>
    </message>
    <message>
        <source>Instructions</source>
        <translation>Anleitung</translation>
    </message>
    <message>
        <source>Show menu</source>
        <translation>Menü zeigen</translation>
    </message>
    <message>
        <source>Larkway logo</source>
        <translation>Larkway-Logo</translation>
    </message>
    <message>
        <source>Host&apos;s logo</source>
        <translation>Logo des Veranstalters</translation>
    </message>
    <message>
        <source>Start a Quest</source>
        <translation>Quest starten</translation>
    </message>
    <message>
        <source>Hide menu</source>
        <translation>Menü schließen</translation>
    </message>
    <message>
        <source>Scan a Code</source>
        <translation>Code scannen</translation>
    </message>
</context>
<context>
    <name>HostPinGate</name>
    <message>
        <source>1 second</source>
        <translation>1 Sekunde</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 Sekunden</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 Minuten</translation>
    </message>
    <message>
        <source>%1 hours</source>
        <translation>%1 Stunden</translation>
    </message>
</context>
<context>
    <name>HostPinPrompt</name>
    <message>
        <source>Host PIN</source>
        <translation>Spielleiter-PIN</translation>
    </message>
    <message>
        <source>Only the host approves answers. Enter the host PIN.</source>
        <translation>Freigeben darf nur die Spielleitung. Bitte die PIN eingeben.</translation>
    </message>
</context>
<context>
    <name>Hunt</name>
    <message>
        <source>Reset Quest?</source>
        <translation>Quest zurücksetzen?</translation>
    </message>
    <message>
        <source>Warning: Timer will be reset and all points will be lost!</source>
        <translation>Achtung: Die Uhr wird zurückgesetzt und alle Punkte gehen verloren!</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
</context>
<context>
    <name>HuntNotices</name>
    <message>
        <source>Invalid Hunt Code</source>
        <translation>Ungültiger Code</translation>
    </message>
    <message>
        <source>Invalid Hunt Code. Please try again.</source>
        <translation>Ungültiger Code. Bitte noch einmal versuchen.</translation>
    </message>
    <message>
        <source>Time&apos;s Up!</source>
        <translation>Zeit ist um!</translation>
    </message>
    <message>
        <source>Please return to the starting area to report your score and claim your prizes.</source>
        <translation>Bitte kommt zum Startbereich zurück, meldet euren Punktestand und holt eure Preise ab.</translation>
    </message>
    <message>
        <source>No cheating!</source>
        <translation>Nicht schummeln!</translation>
    </message>
    <message>
        <source>You have to scan a start code before you can begin playing.</source>
        <translation>Scannt zuerst einen Start-Code, dann kann es losgehen.</translation>
    </message>
    <message>
        <source>Nice Try!</source>
        <translation>Netter Versuch!</translation>
    </message>
    <message>
        <source>This Quest Code has already been scanned. Please try again.</source>
        <translation>Dieser Quest-Code wurde schon gescannt. Versucht einen anderen.</translation>
    </message>
    <message>
        <source>Points Code Scanned</source>
        <translation>Punkte-Code gescannt</translation>
    </message>
    <message>
        <source>New photo challenge added to the challenge list.</source>
        <translation>Neue Fotoaufgabe in der Aufgabenliste.</translation>
    </message>
    <message>
        <source>New trivia challenge added to the challenge list.</source>
        <translation>Neue Quizfrage in der Aufgabenliste.</translation>
    </message>
    <message>
        <source>New draw challenge added to the challenge list.</source>
        <translation>Neue Zeichenaufgabe in der Aufgabenliste.</translation>
    </message>
    <message>
        <source>New action added to the challenge list.</source>
        <translation>Neue Aktion in der Aufgabenliste.</translation>
    </message>
    <message>
        <source>New picture action added to the challenge list.</source>
        <translation>Neue Bildaktion in der Aufgabenliste.</translation>
    </message>
    <message>
        <source>New prize added to challenge list.</source>
        <translation>Neuer Preis in der Aufgabenliste.</translation>
    </message>
    <message>
        <source>New check-in added to the challenge list.</source>
        <translation>Neuer Check-in in der Aufgabenliste.</translation>
    </message>
    <message>
        <source>%1 lost</source>
        <translation>%1 verloren</translation>
    </message>
    <message>
        <source>+%1 gained</source>
        <translation>+%1 gewonnen</translation>
    </message>
    <message>
        <source>No Internet Connection</source>
        <translation>Keine Internetverbindung</translation>
    </message>
    <message>
        <source>You need a connection to download quest data. Please move to an area with signal and try again.</source>
        <translation>Zum Laden der Quest-Daten braucht ihr eine Verbindung. Bitte geht an einen Ort mit Empfang und versucht es noch einmal.</translation>
    </message>
</context>
<context>
    <name>InformationPages</name>
    <message>
        <source>Developer - </source>
        <translation>Entwicklung - </translation>
    </message>
    <message>
        <source>Creative Architect - </source>
        <translation>Konzept - </translation>
    </message>
    <message>
        <source>Graphic Designer - </source>
        <translation>Grafik - </translation>
    </message>
    <message>
        <source>How to use Larkway</source>
        <translation>So funktioniert Larkway</translation>
    </message>
    <message>
        <source>1. Tap the %1 button</source>
        <translation>1. Tippt auf die Schaltfläche %1</translation>
    </message>
    <message>
        <source>2. Aim your device camera at the Quest Code.</source>
        <translation>2. Richtet die Kamera auf den Quest-Code.</translation>
    </message>
    <message>
        <source>3. Tap the %1 icon to view the list of challenges.</source>
        <translation>3. Tippt auf das Symbol %1, um die Aufgabenliste zu sehen.</translation>
    </message>
    <message>
        <source>4. Tap a challenge to open it and follow the instructions to complete it.</source>
        <translation>4. Tippt auf eine Aufgabe, um sie zu öffnen, und folgt der Anleitung.</translation>
    </message>
    <message>
        <source>5. Tap the %1 button to return to the Challenges screen.</source>
        <translation>5. Mit der Schaltfläche %1 geht es zurück zur Aufgabenliste.</translation>
    </message>
    <message>
        <source>Quest Rules &amp; Instructions</source>
        <translation>Regeln &amp; Hinweise zur Quest</translation>
    </message>
    <message>
        <source>IMPORTANT NOTE: Larkway will not operate without Quest Codes provided by a Quest Organizer. Visit %1 for more details.</source>
        <translation>WICHTIG: Larkway funktioniert nur mit Quest-Codes von einem Veranstalter. Mehr dazu auf %1.</translation>
    </message>
    <message>
        <source>Larkway is the only mobile solution that allows you to participate in a quest, game, scavenger hunt, and more by scanning unique codes for an event.</source>
        <translation>Mit Larkway nehmt ihr an Quests, Spielen, Schnitzeljagden und mehr teil, indem ihr die eigenen Codes einer Veranstaltung scannt.</translation>
    </message>
    <message>
        <source>Larkway not only makes a quest fair for everyone, but brilliantly eliminates cheating that can be done with the traditional methods.</source>
        <translation>Larkway macht eine Quest für alle fair und schiebt dem Schummeln, das mit herkömmlichen Mitteln möglich ist, einen Riegel vor.</translation>
    </message>
    <message>
        <source>Questions/Comments/Feedback?</source>
        <translation>Fragen, Anmerkungen, Feedback?</translation>
    </message>
    <message>
        <source>Please e-mail us at %1 or visit %2 and use the Contact Us link.</source>
        <translation>Schreibt uns an %1 oder nutzt auf %2 den Kontakt-Link.</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>Mitwirkende</translation>
    </message>
    <message>
        <source>USPTO patent submitted.</source>
        <translation>Patent beim USPTO angemeldet.</translation>
    </message>
    <message>
        <source>Want to host your own Larkway?</source>
        <translation>Ihr wollt selbst eine Larkway-Quest veranstalten?</translation>
    </message>
    <message>
        <source>Visit %1 to find out how!</source>
        <translation>Auf %1 erfahrt ihr, wie es geht!</translation>
    </message>
    <message>
        <source>Watch our &amp;quot;How It Works&amp;quot; video to learn about some of the features Larkway can provide in your own custom Quest.</source>
        <translation>Unser Video &amp;quot;So funktioniert’s&amp;quot; zeigt, was Larkway für eure eigene Quest alles kann.</translation>
    </message>
    <message>
        <source>Watch Video</source>
        <translation>Video ansehen</translation>
    </message>
</context>
<context>
    <name>InstructionsScreen</name>
    <message>
        <source>INSTRUCTIONS</source>
        <translation>ANLEITUNG</translation>
    </message>
    <message>
        <source>Instructions</source>
        <translation>Anleitung</translation>
    </message>
</context>
<context>
    <name>LWAppDelegate</name>
    <message>
        <source>Scan</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>Challenges</source>
        <translation>Aufgaben</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <source>Expired</source>
        <translation>Abgelaufen</translation>
    </message>
    <message>
        <source>Time left</source>
        <translation>Verbleibende Zeit</translation>
    </message>
</context>
<context>
    <name>MultipleChoiceScreen</name>
    <message>
        <source>MULTIPLE CHOICE</source>
        <translation>AUSWAHLFRAGE</translation>
    </message>
    <message>
        <source>Submit Answer</source>
        <translation>Antwort senden</translation>
    </message>
    <message>
        <source>No answer</source>
        <translation>Keine Antwort</translation>
    </message>
    <message>
        <source>Please choose an answer first</source>
        <translation>Bitte zuerst eine Antwort wählen</translation>
    </message>
    <message>
        <source>No data available</source>
        <translation>Keine Daten vorhanden</translation>
    </message>
    <message>
        <source>Answers</source>
        <translation>Antworten</translation>
    </message>
</context>
<context>
    <name>NetworkActivity</name>
    <message>
        <source>Uploading</source>
        <translation>Wird hochgeladen</translation>
    </message>
</context>
<context>
    <name>PhotoJob</name>
    <message>
        <source>Save failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>Failed to save image</source>
        <translation>Das Bild konnte nicht gespeichert werden</translation>
    </message>
</context>
<context>
    <name>PhotoPicker</name>
    <message>
        <source>No camera on this device.
Open a photo, or drop one here.</source>
        <translation>Dieses Gerät hat keine Kamera.
Öffnet ein Foto oder legt eins hier ab.</translation>
    </message>
    <message>
        <source>The camera is not available.
Open a photo, or drop one here.</source>
        <translation>Die Kamera ist nicht verfügbar.
Öffnet ein Foto oder legt eins hier ab.</translation>
    </message>
    <message>
        <source>Take Photo</source>
        <translation>Foto machen</translation>
    </message>
</context>
<context>
    <name>PhotoScreen</name>
    <message>
        <source>PHOTO CHALLENGE</source>
        <translation>FOTOAUFGABE</translation>
    </message>
    <message>
        <source>You have to take a picture first!</source>
        <translation>Macht zuerst ein Foto!</translation>
    </message>
    <message>
        <source>Take Photo</source>
        <translation>Foto machen</translation>
    </message>
    <message>
        <source>Retake</source>
        <translation>Neues Foto</translation>
    </message>
    <message>
        <source>Tweet</source>
        <translation>Tweet</translation>
    </message>
    <message>
        <source>Share to Twitter</source>
        <translation>Auf Twitter teilen</translation>
    </message>
    <message>
        <source>Share to Facebook</source>
        <translation>Auf Facebook teilen</translation>
    </message>
    <message>
        <source>Your photo</source>
        <translation>Euer Foto</translation>
    </message>
</context>
<context>
    <name>PictureFiles</name>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff);;All files (*)</source>
        <translation>Bilder (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Bild öffnen</translation>
    </message>
    <message>
        <source>That file is not a picture</source>
        <translation>Diese Datei ist kein Bild</translation>
    </message>
    <message>
        <source>That picture is too large (more than 64 megapixels)</source>
        <translation>Dieses Bild ist zu groß (mehr als 64 Megapixel)</translation>
    </message>
    <message>
        <source>File &amp;name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>Files of type:</source>
        <translation>Typ:</translation>
    </message>
</context>
<context>
    <name>PointsScreen</name>
    <message>
        <source>Unable to retrieve points.</source>
        <translation>Punkte nicht abrufbar.</translation>
    </message>
    <message>
        <source>Please close/reopen the app.</source>
        <translation>Bitte die App schließen und neu öffnen.</translation>
    </message>
    <message>
        <source>Wrong PIN</source>
        <translation>Falsche PIN</translation>
    </message>
    <message>
        <source>That is not the host PIN, so the approval screen stays closed.</source>
        <translation>Das ist nicht die Spielleiter-PIN, die Freigabe bleibt geschlossen.</translation>
    </message>
    <message>
        <source>Too Many Wrong PINs</source>
        <translation>Zu viele falsche PINs</translation>
    </message>
    <message>
        <source>Try the host PIN again in %1.</source>
        <translation>Nächster Versuch in %1.</translation>
    </message>
    <message>
        <source>Host PIN Setting</source>
        <translation>Einstellung Spielleiter-PIN</translation>
    </message>
    <message>
        <source>The host PIN setting (hostPin, --host-pin or LARKWAY_HOST_PIN) is not a digest, so no PIN opens the approval screen. Make one with: larkway --hash-host-pin</source>
        <translation>Die Einstellung der Spielleiter-PIN (hostPin, --host-pin oder LARKWAY_HOST_PIN) ist kein Hashwert, daher öffnet keine PIN die Freigabe. Erzeugen mit: larkway --hash-host-pin</translation>
    </message>
    <message>
        <source>POINTS</source>
        <translation>PUNKTE</translation>
    </message>
    <message>
        <source>Points Collected</source>
        <translation>Punkte gesammelt</translation>
    </message>
    <message>
        <source>Points Scanned</source>
        <translation>Punkte gescannt</translation>
    </message>
    <message>
        <source>Prizes Won</source>
        <translation>Gewonnene Preise</translation>
    </message>
    <message>
        <source>Team Name: </source>
        <translation>Team: </translation>
    </message>
    <message>
        <source>%1 points</source>
        <translation>%1 Punkte</translation>
    </message>
    <message>
        <source>No prize data available</source>
        <translation>Noch keine Preise</translation>
    </message>
    <message>
        <source>No points data available</source>
        <translation>Noch keine Punkte</translation>
    </message>
    <message>
        <source>Points scanned</source>
        <translation>Gescannte Punkte</translation>
    </message>
    <message>
        <source>Prizes won</source>
        <translation>Gewonnene Preise</translation>
    </message>
    <message>
        <source>Larkway on the web</source>
        <translation>Larkway im Web</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Tabs</source>
        <translation>Tabs</translation>
    </message>
    <message>
        <source>Drawing canvas</source>
        <translation>Zeichenfläche</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Beschäftigt</translation>
    </message>
</context>
<context>
    <name>QtCamera</name>
    <message>
        <source>No camera on this device.</source>
        <translation>Dieses Gerät hat keine Kamera.</translation>
    </message>
    <message>
        <source>The camera is not ready.</source>
        <translation>Die Kamera ist noch nicht bereit.</translation>
    </message>
</context>
<context>
    <name>QtLocation</name>
    <message>
        <source>Access to the position source was denied.</source>
        <translation>Der Zugriff auf die Ortung wurde verweigert.</translation>
    </message>
    <message>
        <source>The position source was closed.</source>
        <translation>Die Ortung wurde beendet.</translation>
    </message>
    <message>
        <source>The position source failed.</source>
        <translation>Die Ortung ist ausgefallen.</translation>
    </message>
    <message>
        <source>No position source on this device.</source>
        <translation>Dieses Gerät kann nicht orten.</translation>
    </message>
    <message>
        <source>The position is unknown.</source>
        <translation>Der Standort ist unbekannt.</translation>
    </message>
</context>
<context>
    <name>QuestStore</name>
    <message>
        <source>Unable to read Hunt Code. Please try again.</source>
        <translation>Der Code konnte nicht gelesen werden. Bitte noch einmal versuchen.</translation>
    </message>
    <message>
        <source>Unable to save Hunt data. Please try again.</source>
        <translation>Die Quest-Daten konnten nicht gespeichert werden. Bitte noch einmal versuchen.</translation>
    </message>
    <message>
        <source>Failed to open or create quest DB</source>
        <translation>Quest-Datenbank lässt sich nicht öffnen oder anlegen</translation>
    </message>
    <message>
        <source>Failed to create quest DB</source>
        <translation>Quest-Datenbank lässt sich nicht anlegen</translation>
    </message>
    <message>
        <source>Failed to reset quest data</source>
        <translation>Quest-Daten lassen sich nicht zurücksetzen</translation>
    </message>
    <message>
        <source>Please close / reopen the app to try again!</source>
        <translation>Bitte die App schließen und neu öffnen!</translation>
    </message>
    <message>
        <source>Please try again!</source>
        <translation>Bitte noch einmal versuchen!</translation>
    </message>
    <message>
        <source>The hunt data on this device cannot be read. Scanning a quest or start code starts afresh.</source>
        <translation>Die Quest-Daten auf diesem Gerät sind nicht lesbar. Mit einem Quest- oder Start-Code geht es von vorn los.</translation>
    </message>
    <message>
        <source>Hunt data cannot be saved on this device: its storage is full or read-only. Free some space, then reopen the app.</source>
        <translation>Die Quest-Daten lassen sich auf diesem Gerät nicht speichern: Der Speicher ist voll oder schreibgeschützt. Bitte Platz schaffen und die App neu öffnen.</translation>
    </message>
</context>
<context>
    <name>ReaderScreen</name>
    <message>
        <source>No camera on this device.
Open a picture of a Quest Code, or drop one here.</source>
        <translation>Dieses Gerät hat keine Kamera.
Öffnet ein Bild eines Quest-Codes oder legt eins hier ab.</translation>
    </message>
    <message>
        <source>The camera is not available.
Open a picture of a Quest Code, or drop one here.</source>
        <translation>Die Kamera ist nicht verfügbar.
Öffnet ein Bild eines Quest-Codes oder legt eins hier ab.</translation>
    </message>
    <message>
        <source>No code found in that image</source>
        <translation>Kein Code in diesem Bild</translation>
    </message>
</context>
<context>
    <name>ScannerControl</name>
    <message>
        <source>Torch</source>
        <translation>Licht</translation>
    </message>
    <message>
        <source>Larkway logo</source>
        <translation>Larkway-Logo</translation>
    </message>
</context>
<context>
    <name>Sharing</name>
    <message>
        <source>Sorry</source>
        <translation>Schade</translation>
    </message>
    <message>
        <source>Nothing to tweet</source>
        <translation>Nichts zu twittern</translation>
    </message>
    <message>
        <source>You can&apos;t send a tweet right now. Make sure your device has an internet connection and you have at least one Twitter account setup</source>
        <translation>Gerade lässt sich nichts twittern. Prüft, ob das Gerät online ist und ein Twitter-Konto eingerichtet ist.</translation>
    </message>
    <message>
        <source>Nothing to post</source>
        <translation>Nichts zu posten</translation>
    </message>
    <message>
        <source>You can&apos;t post a message right now. Make sure your device has an internet connection and you have at least one Facebook account setup</source>
        <translation>Gerade lässt sich nichts posten. Prüft, ob das Gerät online ist und ein Facebook-Konto eingerichtet ist.</translation>
    </message>
    <message>
        <source>#Larkway - What do you think? I had to %1
Posted from Larkway (%2)</source>
        <translation>#Larkway - Was meint ihr? Meine Aufgabe: %1
Gepostet mit Larkway (%2)</translation>
    </message>
</context>
<context>
    <name>TeamNameScreen</name>
    <message>
        <source>Please enter a team name!</source>
        <translation>Bitte einen Teamnamen eingeben!</translation>
    </message>
    <message>
        <source>Team name should be at least 6 characters!</source>
        <translation>Der Teamname braucht mindestens 6 Zeichen!</translation>
    </message>
    <message>
        <source>Team Name</source>
        <translation>Teamname</translation>
    </message>
    <message>
        <source>Name your team to start the clock.</source>
        <translation>Gebt eurem Team einen Namen, dann läuft die Uhr.</translation>
    </message>
    <message>
        <source>Team name</source>
        <translation>Teamname</translation>
    </message>
</context>
<context>
    <name>TimePopUp</name>
    <message>
        <source>Time&apos;s Up!</source>
        <translation>Zeit ist um!</translation>
    </message>
    <message>
        <source>Head back to the starting area.</source>
        <translation>Zurück zum Startbereich!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TriviaScreen</name>
    <message>
        <source>CHALLENGE</source>
        <translation>AUFGABE</translation>
    </message>
    <message>
        <source>Type your answer here</source>
        <translation>Eure Antwort hier eingeben</translation>
    </message>
    <message>
        <source>Submit Answer</source>
        <translation>Antwort senden</translation>
    </message>
    <message>
        <source>Mark Complete</source>
        <translation>Als erledigt markieren</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>Antwort</translation>
    </message>
</context>
<context>
    <name>UpcomingEventsScreen</name>
    <message>
        <source>UPCOMING EVENTS</source>
        <translation>NÄCHSTE TERMINE</translation>
    </message>
    <message>
        <source>No events are announced yet.</source>
        <translation>Noch sind keine Termine angekündigt.</translation>
    </message>
</context>
<context>
    <name>WaitPrompt</name>
    <message>
        <source>Please Wait...</source>
        <translation>Bitte warten...</translation>
    </message>
</context>
</TS>
