export type TutorialIconName =
  'calendar' | 'layers' | 'clock' | 'calendar-days' | 'keyboard' | 'settings' | 'check';

export interface TutorialStep {
  title: string;
  description: string;
  icon: TutorialIconName;
}

/** The first-run introduction, one card per step, shown in this order. */
export const TUTORIAL_STEPS: readonly TutorialStep[] = [
  {
    title: 'Welcome to Dayloom',
    description:
      'A simple and intuitive timetable scheduling app for organizing your events. Click anywhere to continue.',
    icon: 'calendar',
  },
  {
    title: 'Tracks',
    description:
      'Tracks are columns representing different categories (e.g., Stage 1, Stage 2, Meetings). Add tracks using the + button. Double-click a track name to rename it.',
    icon: 'layers',
  },
  {
    title: 'Time Blocks',
    description:
      'Click on an empty area to create a new time block. Drag edges to resize, drag the block to move it. Click to edit title, time, status and meta info.',
    icon: 'clock',
  },
  {
    title: 'Days',
    description:
      'Use the day tabs at the top to switch between days. Click + to add new days. Double-click a tab to rename it.',
    icon: 'calendar-days',
  },
  {
    title: 'Keyboard Shortcuts',
    description:
      'Ctrl+S to save, Ctrl+Shift+S to save as, Ctrl+N for new file, Ctrl+O to open. Your work is saved as JSON and can be exported to CSV.',
    icon: 'keyboard',
  },
  {
    title: 'Settings',
    description:
      'Configure your default time range, grid resolution, and block duration in Settings. Look for the glowing Settings button when starting fresh!',
    icon: 'settings',
  },
  {
    title: 'Ready to Go!',
    description: 'You can restart this tutorial anytime from Settings. Click to start planning!',
    icon: 'check',
  },
];
