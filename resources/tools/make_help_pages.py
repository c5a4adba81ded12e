#!/usr/bin/env python3
"""Writes the game's help pages into resources/bundle/Help/MkDocs/.

Every page of the help table has one entry in PAGES below: its file name (as
the help code builds it), its title, the section of the contents it belongs
to, its text (HTML paragraphs and lists) and the pages it points to. Edit the
text here and run the script again; the pages it writes are committed.

    python3 resources/tools/make_help_pages.py [output folder]
"""

import html
import os
import sys

SECTIONS = [
    "Getting started",
    "Playing a jigsaw",
    "Making jigsaws",
    "The library",
    "Sharing jigsaws",
    "Options",
    "Reference",
]

# (file name, title, section, body, see also)
PAGES = [
    ("GettingStarted", "Getting started", "Getting started", """
<p>Tessellora turns any picture into a jigsaw puzzle and lets you solve it on a
board. When the game starts you see the <b>opening screen</b>: your library of
jigsaws, lying on a desk as small pictures, with folders along the bottom.</p>
<ol>
<li>Double-click a jigsaw, or select it and choose <b>Play jigsaw</b> from its menu, to start playing.</li>
<li>Drag pieces with the mouse. When a piece is dropped close to where it belongs beside a
neighbour, the two join.</li>
<li>Press <b>Back</b> on the tool bar to return to the opening screen. Your game is saved,
and the next time you open the jigsaw you carry on where you left off.</li>
</ol>
<p>To make a jigsaw of your own picture, use the <b>Create</b> button of the opening screen.</p>
""", ["HowToPlay", "CreatingNewJigsaws", "Screens"]),

    ("HowToPlay", "How to play", "Getting started", """
<p>The pieces of a new game lie scattered over the board. Pick one up with the left
mouse button, move it and let go. A piece that lands close to its right place beside
one of its neighbours snaps into place and joins it; joined pieces move together as one
group from then on.</p>
<p>The <b>ghost picture</b> is a faint copy of the finished picture on the board. Drop a
piece on its own place on the ghost picture and it is put there exactly and locked.</p>
<p>You can also <b>click to carry</b>: click a piece once to pick it up, move the mouse
and click again to put it down (see <a href="MouseOptions.html">Mouse options</a>).</p>
<p>The status line shows how many pieces are in place and how long you have been playing.
The jigsaw is solved when every piece is joined.</p>
""", ["SolvingAJigsaw", "Rotation", "WorkingWithTrays", "Cheating"]),

    ("GuideToFeatures", "Guide to the features", "Getting started", """
<ul>
<li><b>Six piece styles</b> (Classic, Blip, Squares, Stars, Bubbles and a Mixture) and
<b>fun pieces</b> shaped like animals, plants, objects and letters.</li>
<li><b>Oddness</b>: from a regular grid to wildly irregular pieces.</li>
<li><b>Trays</b> to sort pieces into, a <b>ghost picture</b>, a <b>loupe</b> that magnifies
the board, the <b>picture</b> and <b>zoom</b> windows.</li>
<li><b>Rotating pieces</b>, <b>hints</b>, <b>cheats</b>, an <b>auto-solve</b> and ten steps of
<b>undo</b>.</li>
<li>A <b>timer</b>, an optional <b>time limit</b> and <b>sounds</b>.</li>
<li>A <b>library</b> of folders and a <b>jigsaw mailbox</b> to swap jigsaws with friends.</li>
</ul>
<p>Every jigsaw file keeps its picture and the seed it was cut from, so the same jigsaw is
cut the same way every time it is opened.</p>
""", ["AdvancedFeatures", "Menus", "UsingTheToolbars"]),

    ("AdvancedFeatures", "Advanced features", "Getting started", """
<p>When you are at home with the basics, try these:</p>
<ul>
<li><a href="RubberBand.html">Selecting many pieces</a> at once with a rubber band.</li>
<li><a href="WorkingWithTrays.html">Trays</a> for the edge pieces, the sky, the faces...</li>
<li><a href="ChangingThePieceSizeAndShape.html">Changing the piece size and shape</a> of a
game in progress.</li>
<li><a href="MysteryMode.html">Mystery mode</a>: solve a jigsaw without seeing the picture.</li>
<li><a href="TimeLimit.html">A time limit</a> with an alarm.</li>
<li><a href="AlternativeMouseAction.html">The alternative mouse action</a> for the right button.</li>
</ul>
""", ["AdvancedOptions1", "Shortcuts"]),

    ("AdvancedOptions1", "Advanced options", "Options", """
<p>The <b>Preferences</b> dialog (Options menu, Ctrl+comma) holds the settings that do
not change often. Its pages are:</p>
<ul>
<li><a href="SoundOptions.html">Sounds</a>: which sound plays for which event.</li>
<li><a href="FunPiecesOptions.html">Fun pieces</a>: which shapes may appear in new jigsaws.</li>
<li><a href="ColorOptions.html">Display</a>: board and tray colours, skins and textures, the magnifier.</li>
<li><a href="MouseOptions.html">Mouse</a>: click to hold, the scroll wheel, the right button.</li>
<li><a href="MiscOptions.html">Misc</a>: everything else.</li>
</ul>
<p><b>Save</b> keeps your changes; <b>Cancel</b> puts everything back as it was.</p>
""", ["Options"]),

    ("Menus", "The menus", "Reference", """
<ul>
<li><b>File</b>: open a jigsaw file, the recent jigsaws, exit.</li>
<li><a href="ViewMenu.html">View</a>: tool bar, status bar, tray bar, picture, loupe, ghost picture, zoom.</li>
<li><a href="ToolsMenu.html">Tools</a>: arranging pieces, piece size, time limit, undo and redo,
the demonstration, tips and reinstalling the supplied jigsaws.</li>
<li><a href="TrayMenu.html">Trays</a>: new trays, showing, hiding and deleting them.</li>
<li><a href="Options.html">Options</a>: sound, outlines, shadows, sorting, the timer and number
displays, rotating pieces, mystery mode and the Preferences.</li>
<li><a href="Cheating.html">Cheat</a>: hints, right way up and the auto-solve.</li>
<li><b>Internet</b>: the web site, more jigsaws, program updates and your
<a href="Mailbox.html">jigsaw mailbox</a>.</li>
<li><b>Help</b>: these pages, the questions most asked, quick help and about boxes.</li>
</ul>
""", ["Shortcuts", "UsingTheToolbars"]),

    ("Screens", "The screens of the game", "Getting started", """
<p>The game has three screens, all on the same board:</p>
<ul>
<li>The <b>opening screen</b> shows your <a href="OpenExistingFile.html">library</a>.
Pick a jigsaw to play, make a new one, or sort your jigsaws into folders.</li>
<li>The <b>make-a-jigsaw screen</b> shows the picture you chose, cut into pieces, beside the
<a href="Generate.html">Make a Jigsaw</a> window.</li>
<li>The <b>play screen</b> shows the pieces, the trays and the ghost picture, with the tool bar
above and the status line below.</li>
</ul>
""", ["GettingStarted", "UsingTheToolbars"]),

    ("Version7Changes", "What is new", "Reference", """
<p>This version brings the game to Linux desktops: the same jigsaws, the same cuts from the
same seeds, and jigsaw files that older versions of the game wrote open unchanged.</p>
<ul>
<li>Pictures of every kind open: greyscale, palettised, 16 bits a channel, CMYK and photos
turned by their camera's orientation tag.</li>
<li>Saved games are written to a new file that replaces the old one only when it is
complete, so a full disk never costs you a game.</li>
</ul>
""", ["GuideToFeatures"]),

    ("FAQ", "Frequently asked questions", "Getting started", """
<dl>
<dt>Where are my jigsaws kept?</dt>
<dd>In the folder <code>Jigsaws</code> of the game's data folder,
<code>~/.local/share/Tessellora/</code>. Each library folder is a folder there.</dd>
<dt>Is my game saved?</dt>
<dd>Yes. Going back to the opening screen, closing the game or minimising the window saves
the game in play; the jigsaw opens where you left it.</dd>
<dt>A piece will not join.</dt>
<dd>It may be turned: with <a href="Rotation.html">rotating pieces</a> on, a piece must be
the right way up before it joins. Try <b>Right Way Up!</b> in the Cheat menu.</dd>
<dt>The pieces are too small.</dt>
<dd>Use <a href="ChangingThePieceSizeAndShape.html">Piece Size</a> in the Tools menu, or
choose a larger picture size before you open the jigsaw.</dd>
<dt>A picture will not open.</dt>
<dd>The game reads JPEG, PNG, BMP and GIF pictures of up to 134 million pixels and 32767
pixels a side. A larger
picture is refused with a message; make it smaller in a picture editor first.</dd>
</dl>
""", ["GettingStarted", "HowToPlay"]),

    ("MysteryMode", "Mystery mode", "Playing a jigsaw", """
<p>In mystery mode you solve a jigsaw without knowing what it shows: the picture window,
the zoom window and the ghost picture are not available, and the jigsaw's thumbnail is
hidden until it is solved.</p>
<p>Switch it on with <b>Mystery Mode</b> in the Options menu or in the Choose menu of the
opening screen. A friend can also send you a jigsaw in mystery mode through the
<a href="SendJigsaw.html">mailbox</a>.</p>
""", ["SolvingAJigsaw"]),

    ("SolvingAJigsaw", "Solving a jigsaw", "Playing a jigsaw", """
<p>Most players start with the edge: <b>Arrange at Edge</b> (Tools menu) lays every piece
around the border of the board, and <b>Sort by Shape</b> puts the edge pieces first.</p>
<ul>
<li>Drop a piece beside a neighbour and it joins; drop it on its place on the
<a href="ViewMenu.html">ghost picture</a> and it locks there.</li>
<li>Use <a href="WorkingWithTrays.html">trays</a> to keep pieces of one colour together.</li>
<li>Look at the whole picture with <b>Picture</b> (Ctrl+P) or <b>Zoom picture</b> (Ctrl+B).</li>
<li>Stuck? A <a href="Cheating.html">hint</a> flashes the next two pieces to place.</li>
</ul>
<p>When the last piece joins, the timer stops and the game congratulates you.</p>
""", ["HowToPlay", "ArrangingAndSortingPieces"]),

    ("Cheating", "Hints and cheats", "Playing a jigsaw", """
<p>With <b>Allow Cheating</b> on (Cheat menu) the board helps you:</p>
<ul>
<li><b>Hint!</b> (Ctrl+Shift+H or the bulb on the tool bar) flashes two pieces that fit.</li>
<li><b>Right Way Up!</b> turns pieces upright.</li>
<li>From a piece's menu: <b>Show Neighbour</b>, <b>Fetch Neighbour</b>, <b>Show Solution</b>
and <b>Solve Piece</b>.</li>
<li>Shift-click a piece to fetch one of its neighbours; Shift with the action key on the ghost
picture solves the piece at that place.</li>
<li><a href="Autosolvedlg.html">Auto-Solve!</a> lets the board finish the jigsaw.</li>
</ul>
<p>Every help counts as a cheat, and the jigsaw's information shows how many you used.</p>
""", ["Autosolvedlg", "PieceMenu"]),

    ("UsingTheToolbars", "The tool bar", "Reference", """
<p>The buttons of the tool bar, from the left:</p>
<ul>
<li><b>Back</b>: to the opening screen (the game is saved).</li>
<li><b>Picture</b> (Ctrl+P), <b>Loupe</b> (Ctrl+L), <b>Ghost picture</b> (Ctrl+G) with
<b>+</b> and <b>~</b> to brighten or fade it, and <b>Zoom</b> (Ctrl+B).</li>
<li><b>Board colour</b>, <b>Piece size and shape</b>, <b>Arrange at edge</b>,
<b>Arrange in grid</b>.</li>
<li><b>New tray</b>, <b>Sound</b>, <b>Hint</b> and <b>Quick Help</b>.</li>
</ul>
<p>The tool bar and the tray bar can be docked to any side of the board by dragging them.
The View menu switches them on and off.</p>
""", ["ViewMenu", "Shortcuts"]),

    ("ViewMenu", "The View menu", "Reference", """
<ul>
<li><b>Tool bar</b>, <b>Status bar</b>, <b>Tray bar</b>: show or hide the bars.</li>
<li><b>Picture</b> (Ctrl+P): a window with the whole picture.</li>
<li><b>Loupe</b> (Ctrl+L): a magnifying glass over the board, or a window of its own (see
<a href="ColorOptions.html">Display options</a>).</li>
<li><b>Ghost picture</b> (Ctrl+G): the faint picture on the board where the pieces lock.
The + and ~ buttons of the tool bar set its strength; <b>Move ghost</b> in the board's menu
moves it.</li>
<li><b>Zoom picture</b> (Ctrl+B): the picture as large as the screen.</li>
</ul>
""", ["UsingTheToolbars"]),

    ("UndoingMistakes", "Undo and redo", "Playing a jigsaw", """
<p><b>Undo</b> (Ctrl+Z) takes back the last change to the game: a move, an arrangement, a
turn, a tray command or a change of piece size. <b>Redo</b> (Ctrl+Shift+Z) does it again.
The game remembers the last ten changes.</p>
""", ["ToolsMenu"]),

    ("ArrangingAndSortingPieces", "Arranging and sorting pieces", "Playing a jigsaw", """
<ul>
<li><b>Arrange at Edge</b> lays the loose pieces around the border of the board (or tray).</li>
<li><b>Arrange in Grid</b> lays them out in rows.</li>
<li><b>Disarrange</b> scatters them again.</li>
</ul>
<p>The order follows <b>Sort by Shape</b> (edge and corner pieces first) and <b>Sort by
Color</b> (similar colours together) of the Options menu. Joined groups and locked pieces
stay where they are.</p>
""", ["WorkingWithTrays", "RubberBand"]),

    ("TrayMenu", "The Trays menu and the tray menu", "Playing a jigsaw", """
<p>The <b>Trays</b> menu makes a <b>New Tray</b> and shows, hides or deletes all trays,
the used ones or the empty ones.</p>
<p>Right-click inside a tray for its own menu: arrange its pieces, select them all, send the
tray to the back, drop its pieces on the board, get all, edge, middle or fun pieces into it,
rename it, colour it or delete it. Right-click a tray's button in the tray bar to rename,
colour or delete it.</p>
""", ["WorkingWithTrays"]),

    ("Rotation", "Rotating pieces", "Playing a jigsaw", """
<p>With <b>Rotating Pieces</b> on (Options menu) new games scatter the pieces turned by
quarter turns, and a piece joins only the right way up.</p>
<ul>
<li>Action-key click (Ctrl or Alt, as set in the Preferences) turns a piece a quarter
to the left; with the right button to the right.</li>
<li>The scroll wheel turns the piece under the pointer when
<a href="MouseOptions.html">Scroll to rotate</a> is on.</li>
<li><b>Right Way Up!</b> in the Cheat menu turns all pieces upright.</li>
</ul>
""", ["AlternativeMouseAction"]),

    ("AlternativeMouseAction", "The alternative mouse action", "Options", """
<p>Normally the right mouse button opens the menu of the piece, tray or board under the
pointer. With <b>Right button: Alternative</b> chosen on the Mouse page of the Preferences
it turns pieces instead, and the action key with the right button opens the menus.</p>
<p>A Ctrl-click with the left button counts as a right click, for one-button mice.</p>
""", ["MouseOptions", "Rotation"]),

    ("ChangingThePieceSizeAndShape", "Changing the piece size and shape", "Playing a jigsaw", """
<p><b>Piece Size</b> (Tools menu or the tool-bar button) changes the jigsaw in play: the
size of the pieces on the board (the picture's scale), the oddness of the cut, the share of
fun pieces and the piece style. A sample piece shows the result. The pieces are cut again and
your joined groups are kept where the cut allows.</p>
""", ["Style", "Oddness", "Fun", "CustomScaleDlg"]),

    ("PopupFunShapes", "Fun shapes", "Making jigsaws", """
<p>Fun pieces are cut in the outline of an animal, a plant, an object or a letter. The game
brings a set of outlines, and you can <a href="FunPiecesCreation.html">make your own</a>.
Choose which outlines may appear on the Fun pieces page of the
<a href="FunPiecesOptions.html">Preferences</a>.</p>
""", ["Fun", "FunPiecesOptions"]),

    ("Options", "The Options menu", "Options", """
<ul>
<li><b>Sound</b>: sound effects on or off.</li>
<li><b>Outlines</b>: none, foil, paper, card or wood edges around the pieces;
<b>Smooth</b> draws the edges anti-aliased, <b>Auto hide</b> hides them on joined pieces.</li>
<li><b>Shadows</b> under lifted pieces.</li>
<li><b>Sort by Shape</b>, <b>Sort by Color</b>: the order used when arranging pieces.</li>
<li><b>Timer display</b>, <b>Number display</b>: the panels of the status line.</li>
<li><b>Rotating Pieces</b> and <b>Mystery Mode</b>.</li>
<li><b>Preferences...</b> (Ctrl+comma): the <a href="AdvancedOptions1.html">advanced options</a>.</li>
</ul>
""", ["AdvancedOptions1", "Rotation", "MysteryMode"]),

    ("Printing", "Printing", "Reference", """
<p>The game does not print. To keep a picture of a jigsaw, export it from your library with
a file manager: the jigsaw's picture is stored in its file.</p>
""", []),

    ("Shortcuts", "Keyboard short-cuts", "Reference", """
<table>
<tr><td>Ctrl+O</td><td>Open a jigsaw file</td></tr>
<tr><td>Ctrl+P</td><td>Picture window</td></tr>
<tr><td>Ctrl+L</td><td>Loupe</td></tr>
<tr><td>Ctrl+G</td><td>Ghost picture</td></tr>
<tr><td>Ctrl+B</td><td>Zoom picture</td></tr>
<tr><td>Ctrl+Z, Ctrl+Shift+Z</td><td>Undo, redo</td></tr>
<tr><td>Ctrl+Shift+H</td><td>Hint</td></tr>
<tr><td>Ctrl+comma</td><td>Preferences</td></tr>
<tr><td>Ctrl+Q</td><td>Exit</td></tr>
<tr><td>F1</td><td>Help for what you are looking at</td></tr>
</table>
""", ["Menus", "UsingTheToolbars"]),

    ("MusicAndSound", "Music and sound", "Options", """
<p>The game plays a sound when pieces join, when a jigsaw is finished, when the time limit
runs out and when trays open, close or are deleted. Switch the sounds on and off with
<b>Sound</b> in the Options menu or the speaker on the tool bar, and choose them on the
<a href="SoundOptions.html">Sounds page</a> of the Preferences. Without a sound device the
sound option is switched off.</p>
""", ["SoundOptions"]),

    ("WhatMakes", "What makes a good jigsaw", "Making jigsaws", """
<ul>
<li>Pictures with many details and colours make the most enjoyable jigsaws; large areas of
plain sky or water are hard.</li>
<li>Large pictures give sharp pieces. A photo from a camera has plenty of pixels; a small
picture from the web gives small pieces or must be stretched.</li>
<li>Choose the number of pieces for the time you have: 35 for a few minutes, 250 and more
for an evening.</li>
</ul>
""", ["CreatingNewJigsaws", "NumPieces"]),

    ("TermsConditions", "Terms and conditions", "Reference", """
<p>Tessellora and its supplied pictures, sounds, outlines and help pages are made by the
project and may be shared under the terms in its source. Pictures you make into jigsaws
remain yours; send jigsaws only of pictures you may share.</p>
""", []),

    ("ToolsMenu", "The Tools menu", "Reference", """
<ul>
<li><b>Arrange at Edge</b>, <b>Arrange in Grid</b>, <b>Disarrange</b>: see
<a href="ArrangingAndSortingPieces.html">arranging pieces</a>.</li>
<li><b>Piece Size...</b>: <a href="ChangingThePieceSizeAndShape.html">size and shape</a>.</li>
<li><b>Time limit...</b>: <a href="TimeLimit.html">a time limit</a>.</li>
<li><b>Undo</b>, <b>Redo</b>: <a href="UndoingMistakes.html">undoing mistakes</a>.</li>
<li><b>Demo...</b>: a demonstration that solves a jigsaw before your eyes.</li>
<li><b>Jigsaw tips...</b>: tips for playing.</li>
<li><b>Reinstall jigsaws...</b>: puts the <a href="AdditionalJigsaws.html">supplied jigsaws</a>
back into your library.</li>
</ul>
""", ["Menus"]),

    ("BoardMenu", "The board menu", "Playing a jigsaw", """
<p>Right-click an empty place of the board for its menu: arrange, disarrange, piece size,
the <a href="BackgroundColor.html">board colour</a>, <b>Move ghost</b>, <b>Hint</b>,
<b>Auto-Solve</b>, <b>Find piece</b> and <b>Fetch piece</b>.</p>
""", ["PieceMenu", "TrayMenu"]),

    ("SelectDifficulty", "Choosing the difficulty", "Playing a jigsaw", """
<p>The <b>Choose</b> button of the opening screen sets how the next jigsaw opens:</p>
<ul>
<li><b>Number of pieces</b>: the jigsaw's own setting, Easy (35 pieces), Medium (100),
Hard (250) or <a href="CustomDifficultyDlg.html">Custom</a>.</li>
<li><b>Picture size</b>: Default, Small, Medium, Large or <a href="CustomScaleDlg.html">Custom</a>.</li>
<li><b>Piece style</b> and <b>Fun pieces</b>: the jigsaw's own, or your choice.</li>
</ul>
<p>A saved game always opens as it was saved.</p>
""", ["Style", "Fun"]),

    ("BackgroundColor", "The board colour", "Playing a jigsaw", """
<p>The colour button of the tool bar, and the board menu, choose the board's colour:
<b>Custom...</b> from a colour dialog, <b>Matching</b> the picture's own colours, or
<b>Contrasting</b> with them so the pieces stand out. The
<a href="ColorOptions.html">Display page</a> of the Preferences sets whether the colour
changes with each jigsaw, gradients and a board texture.</p>
""", ["ColorOptions"]),

    ("PieceMenu", "The piece menu", "Playing a jigsaw", """
<p>Right-click a piece for its menu: <b>Rotate right</b>, <b>Rotate left</b>, <b>Unlock</b>
(a piece locked on the ghost picture), <b>Send to back</b>, and the cheats <b>Show
Neighbour</b>, <b>Fetch Neighbour</b>, <b>Right Way Up</b>, <b>Show Solution</b> and
<b>Solve Piece</b>.</p>
""", ["Cheating", "Rotation"]),

    ("RubberBand", "Selecting many pieces", "Playing a jigsaw", """
<p>Press the mouse on an empty place of the board or a tray and drag: a rubber band
selects every piece inside it. Move the selection by dragging one of its pieces, or drop it
into a tray. With <b>Highlight selection</b> on the Mouse page of the Preferences, the
pieces light up while you draw the band.</p>
""", ["WorkingWithTrays"]),

    ("CreatingNewJigsaws", "Making a new jigsaw", "Making jigsaws", """
<p>On the opening screen press <b>Create</b> and choose where the picture comes from:</p>
<ul>
<li><b>Create from picture file</b>: any JPEG, PNG, BMP or GIF picture, from the
<a href="PlacesToLookForPictures.html">places you look for pictures</a>.</li>
<li><b>Create from screen capture</b>: what is on your screen now.</li>
</ul>
<p>The picture appears on the board, cut into pieces, and the
<a href="Generate.html">Make a Jigsaw</a> window opens beside it. Set the number of pieces,
the oddness, the fun pieces and the style; each change shows the new cut at once. Crop or
rotate the picture from the <b>Options...</b> button. Press <b>OK</b> to
<a href="GenerateSave.html">save the jigsaw</a> into your library.</p>
""", ["WhatMakes", "NumPieces", "Style"]),

    ("NumPieces", "Number of pieces", "Making jigsaws", """
<p>The number of pieces depends on the picture: the game offers every grid whose pieces are
at least 8 pixels across, up to 65535 pieces. The jigsaw takes the grid whose count is
nearest to the number you ask for, so it may have a few pieces more or fewer; the window
shows the real number and the size of the pieces.</p>
""", ["Generate"]),

    ("Oddness", "Oddness", "Making jigsaws", """
<p>Oddness moves the corners of the pieces away from a regular grid. At 0 the pieces line
up in straight rows and columns; at 10 every piece has its own shape and size.</p>
""", ["Style", "Generate"]),

    ("Generate", "The Make a Jigsaw window", "Making jigsaws", """
<p>The window beside the picture sets the cut of the new jigsaw:</p>
<ul>
<li><a href="NumPieces.html">Number of pieces</a>.</li>
<li><a href="Oddness.html">Oddness</a> of the cut.</li>
<li><a href="Fun.html">Fun pieces</a>: how many pieces take an outline shape.</li>
<li><a href="Style.html">Style</a> of the knobs.</li>
<li><b>New cut</b>: the same settings, another random cut.</li>
<li><b>Options...</b>: <a href="PopupCrop.html">crop</a>,
<a href="PopupRotate.html">rotate</a>, and <a href="Stretch.html">the picture's size</a>.</li>
</ul>
<p><b>OK</b> <a href="GenerateSave.html">saves</a> the jigsaw; <b>Cancel</b> goes back to
the opening screen.</p>
""", ["CreatingNewJigsaws"]),

    ("Stretch", "Picture size when making a jigsaw", "Making jigsaws", """
<p>The picture options of the Make a Jigsaw window set how the picture fills the board:</p>
<ul>
<li><b>Original size</b>: the picture keeps its own pixels.</li>
<li><b>Fit to window</b>: it is scaled to fit the board, keeping its proportions.</li>
<li><b>Stretch to window</b>: it fills the board exactly.</li>
</ul>
""", ["Generate", "PopupCrop"]),

    ("GenerateSave", "Saving a new jigsaw", "Making jigsaws", """
<p>When you press OK in the Make a Jigsaw window, the game asks for the jigsaw's title,
your name as its creator and a description, then for a file name in the library's folder.
Jigsaws must be saved in the game's jigsaw folder (or one of its folders) so that the library
finds them. The new jigsaw appears on the opening screen, selected.</p>
<p>A jigsaw file keeps the picture and the seed it was cut from, not the pieces; it is cut
again the same way each time it is opened.</p>
""", ["OpenExistingFile", "Newdlg"]),

    ("PlacesToLookForPictures", "Places to look for pictures", "Making jigsaws", """
<p>The <b>Create from picture file</b> menu lists the folders where you keep pictures. The
first is your Pictures folder; <b>Add new place to look...</b> adds another, up to eight.
The places are kept with your settings.</p>
""", ["CreatingNewJigsaws"]),

    ("PopupCrop", "Cropping the picture", "Making jigsaws", """
<p><b>Crop image</b> (Options... in the Make a Jigsaw window) shows a frame over the
picture. Drag its edges or corners to choose the part of the picture to keep, and drag
inside it to move it. The number of pieces follows the cropped size.</p>
""", ["Generate", "PopupRotate"]),

    ("PopupFun", "Fun pieces menu", "Making jigsaws", """
<p>The fun-pieces choice sets the share of pieces with an outline shape: None, Sparse,
Medium, Dense or All the places where a shape fits. Which shapes may appear is set on the
<a href="FunPiecesOptions.html">Fun pieces</a> page of the Preferences.</p>
""", ["Fun", "PopupFunShapes"]),

    ("PopupRotate", "Rotating the picture", "Making jigsaws", """
<p><b>Rotate image</b> (Options... in the Make a Jigsaw window) turns the picture a quarter
turn clockwise. Photos that a camera marked as turned already open the right way up.</p>
""", ["Generate", "PopupCrop"]),

    ("Newdlg", "Title, creator and description", "Making jigsaws", """
<p>Before a new jigsaw is saved the game asks for its <b>title</b>, its <b>creator</b> (your
name is remembered for next time) and a <b>description</b> of up to 1024 characters. They
are shown in the jigsaw's information and sent with it through the mailbox.</p>
""", ["GenerateSave"]),

    ("EditingAJigsaw", "Editing a jigsaw", "The library", """
<p><b>Edit jigsaw</b> in a jigsaw's menu on the opening screen opens it in the Make a Jigsaw
window with its picture and its settings, so you can cut it again with other settings and
save it.</p>
""", ["Generate", "OpenExistingFile"]),

    ("OpenExistingFile", "Your library of jigsaws", "The library", """
<p>The opening screen shows your library. Jigsaws lie on the desk as thumbnails; the folders
along the bottom open into windows listing their jigsaws. Each folder also has a button on
the tray bar.</p>
<ul>
<li>Click a jigsaw to select it, double-click it to play.</li>
<li>Right-click a jigsaw for <b>Play</b>, <b>Edit</b>, <b>Send</b>, <b>Start over</b> and
<b>Delete</b>; right-click a folder to open, rename or delete it; right-click the desk for a
<b>New folder</b> or to <b>Tidy</b> the screen.</li>
<li>Drag jigsaws between folders and the desk to sort them.</li>
<li><b>File &gt; Open...</b> (Ctrl+O) opens a jigsaw file from anywhere.</li>
</ul>
""", ["MostRecent", "Deleting", "ImportingJigsaws"]),

    ("SizeAndShape", "Size and shape of a game", "Playing a jigsaw", """
<p>The play choices of the opening screen's <b>Choose</b> menu and the
<a href="ChangingThePieceSizeAndShape.html">Piece Size</a> dialog both set the size and the
shape of the pieces: the picture's scale on the board, the number of pieces, the style and
the fun pieces.</p>
""", ["SelectDifficulty"]),

    ("MostRecent", "The most recent jigsaws", "The library", """
<p>The File menu lists the last eight jigsaws you played; choose one to open it again. When
the game starts, the jigsaw you played last is selected on the opening screen.</p>
""", ["OpenExistingFile"]),

    ("Style", "Piece styles", "Making jigsaws", """
<ul>
<li><b>Classic</b>: round knobs and sockets.</li>
<li><b>Blip</b>: small knobs.</li>
<li><b>Squares</b>: straight edges, no knobs.</li>
<li><b>Stars</b> and <b>Bubbles</b>: pointed and round edges.</li>
<li><b>Mixture</b>: a bit of everything.</li>
<li><b>Surprise!</b> (in the Choose menu): one chosen at random.</li>
</ul>
""", ["Oddness", "Fun"]),

    ("Fun", "Fun pieces", "Making jigsaws", """
<p>Fun pieces take the outline of an animal, a plant, an object or a letter. Choose their
share when making a jigsaw or, for one game, in the Choose menu or the Piece Size dialog.</p>
""", ["PopupFun", "FunPiecesOptions", "FunPiecesCreation"]),

    ("CreateJigsawMailbox", "Creating a jigsaw mailbox", "Sharing jigsaws", """
<p>To swap jigsaws you need a jigsaw mailbox on the game's server. Choose <b>Check my jigsaw
mailbox...</b> in the Internet menu, then <b>Create a new jigsaw mailbox...</b>. Make up a
user name and a password, so that only you can reach your mailbox, and give your name and
e-mail address, so that the account can be confirmed and activated.</p>
""", ["MailboxLogin", "Mailbox"]),

    ("SendJigsaw", "Sending a jigsaw", "Sharing jigsaws", """
<p>Select a jigsaw on the opening screen and choose <b>Send jigsaw...</b> from its menu.
Enter the recipient's mailbox name (or pick one of your <a href="Buddies.html">buddies</a>),
a subject, and whether it arrives in <a href="MysteryMode.html">mystery mode</a>. The
transfer window shows the progress and can stop it.</p>
""", ["SendingJigsaws", "Mailbox"]),

    ("MailboxLogin", "Logging in to your mailbox", "Sharing jigsaws", """
<p>If you already have a jigsaw mailbox, log in with its e-mail address and password. The
game remembers them, so you log in once. Without a mailbox,
<a href="CreateJigsawMailbox.html">create one</a>.</p>
""", ["Mailbox"]),

    ("Mailbox", "Your jigsaw mailbox", "Sharing jigsaws", """
<p>The mailbox window lists the jigsaws waiting for you, with their senders and subjects.
<b>Fetch</b> downloads them into the library folder <b>In box</b>; <b>Delete</b> removes
them from the server. The game checks for new jigsaws in the background, on the schedule
set in your <a href="MailboxProfile.html">profile</a>, and shows a notice when some arrive.</p>
""", ["SendJigsaw", "Buddies", "MailboxProfile"]),

    ("Buddies", "Buddies", "Sharing jigsaws", """
<p>Your buddy list keeps the mailbox names of the friends you send jigsaws to. Add, edit or
remove buddies, and pick one when sending a jigsaw.</p>
""", ["SendJigsaw"]),

    ("MailboxProfile", "Mailbox profile", "Sharing jigsaws", """
<p>The profile holds your mailbox's e-mail address and how often the game looks for new
jigsaws. You can also change your password or delete the mailbox here.</p>
""", ["Mailbox"]),

    ("SendingJigsaws", "Sharing jigsaws", "Sharing jigsaws", """
<p>Jigsaws are small: a file holds the picture and the seed of the cut, so a friend's game
cuts exactly the same pieces. Send them through the <a href="Mailbox.html">jigsaw mailbox</a>,
or copy the <code>.jsm</code> files from your library folder and give them to a friend, who
opens them with File &gt; Open.</p>
""", ["SendJigsaw", "ImportingJigsaws"]),

    ("CustomDifficultyDlg", "Custom number of pieces", "Playing a jigsaw", """
<p>Choose any number of pieces for the next jigsaw you open. The jigsaw is cut to the grid
whose count is nearest.</p>
""", ["SelectDifficulty"]),

    ("CustomScaleDlg", "Custom picture size", "Playing a jigsaw", """
<p>Choose the size of the picture on the board in percent of the playing area, from 10 % to
120 %. Larger pictures give larger pieces.</p>
""", ["SelectDifficulty", "ChangingThePieceSizeAndShape"]),

    ("TimeLimit", "Time limit", "Playing a jigsaw", """
<p><b>Time limit...</b> in the Tools menu sets a count-down for the jigsaw in play, in
hours, minutes and seconds. When it runs out an alarm sounds and the alarm clock in the
status line rings. Clear the limit to play without one.</p>
""", ["MusicAndSound"]),

    ("WorkingWithTrays", "Working with trays", "Playing a jigsaw", """
<p>Trays are boxes on the board that hold pieces. Make one with <b>New Tray</b> (tool bar or
Trays menu), then drop pieces into it. Each tray has a button on the tray bar that shows or
hides it. Trays can be moved by their title, resized by their edges, renamed and coloured.
A saved game keeps its trays.</p>
""", ["TrayMenu", "RubberBand"]),

    ("Deleting", "Deleting jigsaws and folders", "The library", """
<p><b>Delete jigsaw...</b> in a jigsaw's menu removes the jigsaw and its saved game after
asking you. <b>Delete folder...</b> removes a folder with the jigsaws in it. <b>Start
over...</b> keeps the jigsaw but forgets the saved game.</p>
""", ["OpenExistingFile"]),

    ("ImportingJigsaws", "Importing jigsaws", "The library", """
<p>Jigsaw files from elsewhere open with <b>File &gt; Open...</b>; copy them into the
library folder <code>~/.local/share/Tessellora/Jigsaws/</code> to keep them in your library.
Every file from outside is checked before it is used; a damaged file is refused with a
message.</p>
""", ["OpenExistingFile", "SendingJigsaws"]),

    ("SoundOptions", "Sound options", "Options", """
<p>The Sounds page of the Preferences assigns a sound to each event: joining two pieces,
finishing a jigsaw, the count-down timer, showing or hiding a tray, deleting a tray and
solving a piece on the ghost picture. Pick one of the game's sounds or <b>Browse...</b> for
an uncompressed <code>.wav</code> file; <b>Preview</b> plays it and <b>Reset...</b> brings
back the defaults.</p>
""", ["MusicAndSound"]),

    ("ColorOptions", "Display options", "Options", """
<p>The Display page of the Preferences sets:</p>
<ul>
<li>whether the board colour <b>changes with the jigsaw</b>, and how: the jigsaw's saved
colour, a matching or a contrasting colour;</li>
<li><b>gradients</b> for the board and the trays, the default tray colour, and trays in the
board's colour;</li>
<li><b>skins</b> behind the windows and a <b>board texture</b>;</li>
<li>the <b>magnifier</b>: a loupe on the board or in a window, and its magnification.</li>
</ul>
""", ["BackgroundColor", "AdvancedOptions1"]),

    ("MouseOptions", "Mouse options", "Options", """
<ul>
<li><b>Left button: Click to hold</b>: click once to pick up a piece and again to put it
down, instead of dragging.</li>
<li><b>Scroll wheel</b>: <b>Click to hold</b> with the wheel button, <b>Scroll to
rotate</b> pieces, and the direction.</li>
<li><b>Right button</b>: menus, or the <a href="AlternativeMouseAction.html">alternative</a>
action.</li>
<li><b>Action key</b>: Ctrl or Alt for turning pieces and the cheats.</li>
<li><b>Highlight selection</b> while drawing a <a href="RubberBand.html">rubber band</a>.</li>
</ul>
""", ["AdvancedOptions1"]),

    ("MiscOptions", "Miscellaneous options", "Options", """
<p>The Misc page of the Preferences holds the remaining settings, among them the tips shown
while playing and <b>Suppress motion trails</b>, which paints the board at once while pieces
move on screens that leave trails.</p>
""", ["AdvancedOptions1"]),

    ("Autosolvedlg", "Auto-solve", "Playing a jigsaw", """
<p><b>Auto-Solve!</b> in the Cheat menu lets the board finish the jigsaw: the pieces fly to
their places one after another. A small window shows the progress and stops the auto-solve
when you ask.</p>
""", ["Cheating"]),

    ("Wallpaper", "Wallpaper", "Reference", """
<p>Making the desktop picture from a jigsaw is not offered on this system; use your
desktop's own settings with a picture file.</p>
""", []),

    ("Screensaver", "Screensaver", "Reference", """
<p>Jigsaw screensavers are not offered on this system.</p>
""", []),

    ("FunPiecesOptions", "Choosing fun pieces", "Options", """
<p>The Fun pieces page of the Preferences shows every outline the game knows. Click an
outline to include or leave it out of new cuts; <b>Select all</b> and <b>Select None</b> do
all at once, and the slider sets the preview size. The name, author and number of vectors of
the outline under the mouse are shown below.</p>
""", ["Fun", "FunPiecesCreation"]),

    ("FunPiecesCreation", "Making fun pieces", "Options", """
<p>A fun piece's outline is a text file with the extension <code>.asc</code> in the folder
<code>Pieces</code> of the game's resources folder (or a folder inside it). It starts with a
few header lines: <code>Title:</code>, <code>Author:</code> and <code>Corners:</code> with the
numbers of the four corner points, top-left, top-right, bottom-right and bottom-left. Then
follow the points, one <code>x, y</code> pair a line, tracing the shape. A file the game
cannot read is reported when the game starts and left out.</p>
""", ["FunPiecesOptions"]),

    ("CheckForNews", "News and updates", "Reference", """
<p><b>Check for program updates...</b> in the Internet menu asks the game's web site whether
a newer version exists and shows its news.</p>
""", ["WebSite"]),

    ("AdditionalJigsaws", "More jigsaws", "The library", """
<p>The game brings a set of jigsaws, installed into your library the first time it starts.
<b>Reinstall jigsaws...</b> in the Tools menu puts them back after you deleted them.
<b>Search for more jigsaws...</b> in the Internet menu looks for more on the web, and your
friends can <a href="SendingJigsaws.html">send you theirs</a>.</p>
""", ["OpenExistingFile"]),

    ("WebSite", "The web site", "Reference", """
<p><b>Visit</b> in the Internet menu opens the game's web site in your browser, after
asking you.</p>
""", ["CheckForNews"]),
]

STYLE = """
body { font-family: "DejaVu Sans", sans-serif; max-width: 46em; margin: 1.5em auto;
       padding: 0 1em; line-height: 1.45; color: #2c2420; background: #fffaf2; }
h1 { color: #5c2c1a; font-family: "DejaVu Serif", serif; }
h2 { color: #5c2c1a; font-size: 1.1em; margin-top: 1.4em; }
a { color: #2a5d8a; }
nav { font-size: 0.9em; margin-bottom: 1em; }
td { padding: 0.15em 1em 0.15em 0; }
dt { font-weight: bold; margin-top: 0.8em; }
.see { margin-top: 2em; font-size: 0.9em; border-top: 1px solid #d8c8b0; padding-top: 0.5em; }
"""

TITLE = "Tessellora Help"


def page(title, body):
    return f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>{html.escape(title)} - {TITLE}</title>
<link rel="stylesheet" href="help.css">
</head>
<body>
{body}
</body>
</html>
"""


def titles():
    return {name: title for name, title, _, _, _ in PAGES}


def topic_page(name, title, body, see_also):
    names = titles()
    parts = [f'<nav><a href="index.html">Contents</a></nav>', f"<h1>{html.escape(title)}</h1>",
             body.strip()]
    if see_also:
        links = ", ".join(f'<a href="{s}.html">{html.escape(names[s])}</a>' for s in see_also)
        parts.append(f'<p class="see">See also: {links}.</p>')
    return page(title, "\n".join(parts))


def index_page():
    parts = [f"<h1>{TITLE}</h1>",
             "<p>Tessellora turns your pictures into jigsaw puzzles. Start with "
             '<a href="GettingStarted.html">Getting started</a>, or pick a topic.</p>']
    for section in SECTIONS:
        parts.append(f"<h2>{html.escape(section)}</h2>")
        items = [f'<li><a href="{name}.html">{html.escape(title)}</a></li>'
                 for name, title, sec, _, _ in PAGES if sec == section]
        parts.append("<ul>\n" + "\n".join(items) + "\n</ul>")
    return page(TITLE, "\n".join(parts))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "bundle", "Help", "MkDocs")
    os.makedirs(out, exist_ok=True)
    names = titles()
    assert len(names) == len(PAGES), "a page is listed twice"
    for name, title, section, body, see_also in PAGES:
        assert section in SECTIONS, name
        for target in see_also:
            assert target in names, f"{name} points to the unknown page {target}"
        with open(os.path.join(out, name + ".html"), "w", encoding="utf-8", newline="\n") as f:
            f.write(topic_page(name, title, body, see_also))
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8", newline="\n") as f:
        f.write(index_page())
    with open(os.path.join(out, "help.css"), "w", encoding="utf-8", newline="\n") as f:
        f.write(STYLE.lstrip())


if __name__ == "__main__":
    main()
